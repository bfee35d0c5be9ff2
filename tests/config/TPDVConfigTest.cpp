/*
 * Checks how TPDVConfig reads TavoPDV.properties from a temporary program folder through its
 * singleton Instance(), and what it writes back to that file. On first use, any default key the
 * file lacks is appended in a fixed order, in the file's own line-break style, and the operator's
 * bytes are left untouched. Values are parsed by per-key switch rules, integer reads, '&'
 * continuation lines and comment lines. Failures (missing file, bad integer, oversized file) throw
 * and are not cached, and Reset() makes the next Instance() read the file again. Each test writes
 * the file first, calls Instance(), then compares the file's bytes with what should have been
 * appended.
 */
#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PropertiesFile.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"
#include "support/UnprivilegedUser.h"

#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tavo {
namespace {

class TPDVConfigTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;

    // Writes the text before the first Instance() call, so the returned reference reflects this
    // file, and fileText() then shows exactly what Instance() appended to it.
    const TPDVConfig& load(const QByteArray& text)
    {
        folder.write(QStringLiteral("TavoPDV.properties"), text);
        return TPDVConfig::Instance();
    }
    QByteArray fileText() const { return folder.read(QStringLiteral("TavoPDV.properties")); }
};

// The exact block expected to be appended, in this order, as 22 LF-terminated lines; Printer,
// AppName and StatusBar are not among them, so a file holding only those gets the whole block.
const QByteArray AllDefaults =
    "PDV.Comprovante=Sim\n"
    "PDV.BilheteriaAutoSync=Sim\n"
    "PDV.CatracaAtiva=Nao\n"
    "PDV.CatracaHost=0.0.0.0\n"
    "PDV.CatracaPorta=0\n"
    "PDV.CatracaTempoEspera=500\n"
    "PDV.CaixaImpressaoJatoTinta=Nao\n"
    "PDV.DataAutomaticaRelatorios=Nao\n"
    "PDV.RelatoriosImpressaoTermica=Nao\n"
    "PDV.LimparRelatoriosAutomaticamente=Nao\n"
    "PDV.RevalidarConexaoInternet=Sim\n"
    "PDV.MargemTopo=1\n"
    "PDV.MargemBase=1\n"
    "PDV.MargemEsquerda=5\n"
    "PDV.MargemDireita=6\n"
    "PDV.ValidaSenhaEvento=Sim\n"
    "PDV.ExibirConfiguracoes=Nao\n"
    "PDV.EsconderValorViasCamarotes=Nao\n"
    "PDV.OrdenacaoIngressos=ING_VLR_NORMAL\n"
    "PDV.TipoVenda=Normal\n"
    "PDV.CortesiaNominal=Nao\n"
    "PDV.AcessoRemoto=/usr/bin/teamviewer\n";

TEST_F(TPDVConfigTest, FileWithOnlyThePrinterGetsTheDefaultsInOrderAndKeepsThePrinter)
{
    const auto& config = load("PDV.Printer=Bematech MP-4200 TH\n");

    // The printer line stays first and the defaults follow it, so the operator's lines are never
    // reordered.
    EXPECT_EQ(fileText(), "PDV.Printer=Bematech MP-4200 TH\n" + AllDefaults);
    EXPECT_EQ(config.Printer(), QStringLiteral("Bematech MP-4200 TH"));
    EXPECT_EQ(config.CatracaHost(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(config.CatracaTempoEspera(), 500);
    EXPECT_EQ(config.MargemEsquerda(), 5);
    EXPECT_EQ(config.MargemDireita(), 6);
    EXPECT_EQ(config.OrdenacaoIngressos(), QStringLiteral("ING_VLR_NORMAL"));
    EXPECT_TRUE(config.ImprimeComprovante());
    EXPECT_TRUE(config.IsValidaSenhaEvento());
    EXPECT_TRUE(config.isVendaNormal());
    EXPECT_FALSE(config.CatracaIsAtiva());
    EXPECT_FALSE(config.ExibeConfiguracoes());
}

TEST_F(TPDVConfigTest, LastLineWithoutLineBreakIsNotGluedToTheFirstDefault)
{
    // The file lacks a final line break; the expected text has "\n" inserted before the defaults,
    // otherwise the printer value would run into "PDV.Comprovante=Sim".
    const auto& config = load("PDV.Printer=Elgin i9");

    EXPECT_EQ(fileText(), "PDV.Printer=Elgin i9\n" + AllDefaults);
    EXPECT_EQ(config.Printer(), QStringLiteral("Elgin i9"));
}

TEST_F(TPDVConfigTest, WindowsLineBreaksAreKeptForTheAppendedLines)
{
    load("PDV.Printer=Elgin i9\r\nPDV.AppName=Bilheteria Central\r\n");

    QByteArray expected = AllDefaults;
    // The CRLF style is taken from the file's existing lines, so every appended line is expected
    // to end in "\r\n" too.
    expected.replace("\n", "\r\n");
    EXPECT_EQ(fileText(), "PDV.Printer=Elgin i9\r\nPDV.AppName=Bilheteria Central\r\n" + expected);
    EXPECT_EQ(TPDVConfig::Instance().AppName(), QStringLiteral("Bilheteria Central"));
}

TEST_F(TPDVConfigTest, CompleteFileIsLeftByteForByte)
{
    // The file already holds every default key, so nothing is appended and the leading comment
    // line survives unchanged.
    const QByteArray complete = "// terminal da bilheteria\nPDV.Printer=X\n" + AllDefaults;
    load(complete);
    EXPECT_EQ(fileText(), complete);
}

TEST_F(TPDVConfigTest, LatinOneFileFromAWindowsEditorKeepsItsBytesAndReadsItsAccents)
{
    // "ã" and "ç" saved as single Latin-1 bytes, which are not valid UTF-8.
    const QByteArray original = "// configura\xE7\xE3o da bilheteria\r\n"
                                "PDV.Printer=Elgin i9\r\n"
                                "PDV.AppName=Bilheteria S\xE3o Jo\xE3o\r\n";
    const auto& config = load(original);

    QByteArray defaults = AllDefaults;
    defaults.replace("\n", "\r\n");
    // Checked apart from the full comparison so a failure shows whether the original bytes or the
    // appended part went wrong.
    EXPECT_EQ(fileText().left(original.size()), original) << "the operator's own lines are kept byte for byte";
    EXPECT_EQ(fileText(), original + defaults);
    // The invalid UTF-8 bytes are still read as Latin-1 accents, while the file itself keeps them
    // as single bytes.
    EXPECT_EQ(config.AppName(), QStringLiteral("Bilheteria São João"));
    EXPECT_EQ(config.Printer(), QStringLiteral("Elgin i9"));
}

TEST_F(TPDVConfigTest, EmptyValueStaysZeroAndIsNotAppendedAgain)
{
    // A key with an empty value counts as present, so its default of 1 is not appended, and the
    // integer read of the empty value gives 0.
    const auto& config = load("PDV.MargemTopo=\n");

    EXPECT_EQ(config.MargemTopo(), 0);
    EXPECT_EQ(fileText().count("PDV.MargemTopo="), 1);
    EXPECT_EQ(config.MargemBase(), 1);
}

TEST_F(TPDVConfigTest, CommentedKeyCountsAsPresentAndIsNotMapped)
{
    // A commented-out key still counts as present for appending, but its value is not read:
    // Comprovante() is empty and the switch is off.
    const auto& config = load("//PDV.Comprovante=Sim\n");

    EXPECT_EQ(fileText().count("PDV.Comprovante="), 1);
    EXPECT_EQ(config.Comprovante(), QString());
    EXPECT_FALSE(config.ImprimeComprovante());
}

// Pairs one settings line with a pointer-to-member getter, so a single parameterised test covers
// every switch.
struct SwitchCase {
    const char* line;
    bool (TPDVConfig::*test)() const;
    bool expected;
};

// Makes gtest name each failing parameter by its line and expected state instead of dumping the
// struct's raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << '"' << c.line << "\" -> " << (c.expected ? "on" : "off");
}

class TPDVConfigSwitchTest : public TPDVConfigTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TPDVConfigSwitchTest, SwitchFollowsUpperCaseAndTrimRule)
{
    // Only the tested key comes from the line; load() appends the remaining defaults, so every
    // other switch keeps its default.
    const auto& config = load(QByteArray(GetParam().line) + "\n");
    EXPECT_EQ((config.*GetParam().test)(), GetParam().expected) << GetParam().line;
}

// The rule differs per key: CatracaAtiva ignores case but not spaces, so " Sim" is off.
// ValidaSenhaEvento, CortesiaNominal and DataAutomaticaRelatorios trim first.
// RelatoriosImpressaoTermica is off for " Sim" but on for "sIm", and an empty TipoVenda is not
// normal.
INSTANTIATE_TEST_SUITE_P(
    Switches, TPDVConfigSwitchTest,
    ::testing::Values(
        SwitchCase{"PDV.CatracaAtiva=sim", &TPDVConfig::CatracaIsAtiva, true},
        SwitchCase{"PDV.CatracaAtiva=SIM", &TPDVConfig::CatracaIsAtiva, true},
        SwitchCase{"PDV.CatracaAtiva= Sim", &TPDVConfig::CatracaIsAtiva, false},
        SwitchCase{"PDV.CatracaAtiva=Sim ", &TPDVConfig::CatracaIsAtiva, false},
        SwitchCase{"PDV.CatracaAtiva=S", &TPDVConfig::CatracaIsAtiva, false},
        SwitchCase{"PDV.ValidaSenhaEvento= Sim", &TPDVConfig::IsValidaSenhaEvento, true},
        SwitchCase{"PDV.ValidaSenhaEvento=Nao", &TPDVConfig::IsValidaSenhaEvento, false},
        SwitchCase{"PDV.CortesiaNominal= sim ", &TPDVConfig::isCortesiaNominal, true},
        SwitchCase{"PDV.DataAutomaticaRelatorios= Sim", &TPDVConfig::IsDataAutomaticaRelatorios, true},
        SwitchCase{"PDV.RelatoriosImpressaoTermica= Sim", &TPDVConfig::RelatoriosNaTermica, false},
        SwitchCase{"PDV.RelatoriosImpressaoTermica=sIm", &TPDVConfig::RelatoriosNaTermica, true},
        SwitchCase{"PDV.CaixaImpressaoJatoTinta=Sim", &TPDVConfig::ImpressaoCaixaNaJatoTinta, true},
        SwitchCase{"PDV.LimparRelatoriosAutomaticamente=Sim", &TPDVConfig::EhParaLimparRelatoriosAutomaticamente, true},
        SwitchCase{"PDV.RevalidarConexaoInternet=Nao", &TPDVConfig::EhParaRevalidarConexaoInternet, false},
        SwitchCase{"PDV.ExibirConfiguracoes=Sim", &TPDVConfig::ExibeConfiguracoes, true},
        SwitchCase{"PDV.EsconderValorViasCamarotes=Sim", &TPDVConfig::EscondeValorViasCamarotes, true},
        SwitchCase{"PDV.BilheteriaAutoSync=Nao", &TPDVConfig::IsBilheteriaAutoSync, false},
        SwitchCase{"PDV.TipoVenda=normal", &TPDVConfig::isVendaNormal, true},
        SwitchCase{"PDV.TipoVenda=Alternativa", &TPDVConfig::isVendaNormal, false},
        SwitchCase{"PDV.TipoVenda=", &TPDVConfig::isVendaNormal, false}));

TEST_F(TPDVConfigTest, MissingFileFailsWithItsFullPathAndCreatesNothing)
{
    // No file is written here, so the first Instance() must throw with the file's full path in its
    // message.
    try {
        TPDVConfig::Instance();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "File " + folder.file(QStringLiteral("TavoPDV.properties")) + " not found!");
    }
    // The failed load must not create the file it looked for.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("TavoPDV.properties"))));
}

TEST_F(TPDVConfigTest, NonNumericIntegerFailsNamingTheKeyAndKeepsTheFile)
{
    // Written directly rather than through load(), because Instance() is expected to throw.
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=X\nPDV.CatracaPorta=porta 9\n");
    try {
        TPDVConfig::Instance();
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PDV.CatracaPorta"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("porta 9"))) << e.message().toStdString();
    }
    // Only the original prefix is compared, so this test does not fix whether defaults were
    // appended before the failure.
    EXPECT_TRUE(fileText().startsWith("PDV.Printer=X\nPDV.CatracaPorta=porta 9\n"));
    // A corrected file is read by the next use: the failure is not cached.
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.CatracaPorta=4370\n");
    // The corrected file has no printer line, yet Instance() succeeds, because the earlier
    // exception left no cached state.
    EXPECT_EQ(TPDVConfig::Instance().CatracaPorta(), 4370);
}

TEST_F(TPDVConfigTest, PortOutsideTheTcpRangeIsRejected)
{
    // 70000 is above 65535, the highest TCP port, so the read must fail even though the value is
    // numeric.
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.CatracaPorta=70000\n");
    EXPECT_THROW(TPDVConfig::Instance(), EConvertError);
}

TEST_F(TPDVConfigTest, ContinuationCommentsAndUnknownKeys)
{
    // Only StatusBar and AppName are checked: the first '&' line continues StatusBar with a
    // newline, while the commented AppName and the '&' line after it reach neither value. Keys
    // with leading spaces or a space before '=' are still matched, and unknown keys and lines
    // without '=' do not disturb either value.
    const auto& config = load(
        "PDV.StatusBar=Bilheteria Norte\n"
        "&Suporte 0800 000 000\n"
        "// PDV.AppName=Comentado\n"
        "&nao continua nada\n"
        "PDV.Desconhecida=qualquer\n"
        "Web.Host=ignorado.example\n"
        "  PDV.AppName =Arena\n"
        "linha sem igual\n");

    EXPECT_EQ(config.StatusBar(), QStringLiteral("Bilheteria Norte\nSuporte 0800 000 000"));
    EXPECT_EQ(config.AppName(), QStringLiteral("Arena"));
}

TEST_F(TPDVConfigTest, ConcurrentFirstUseAppendsTheDefaultsOnce)
{
    // Three threads race to be the first to call Instance(); all must get the same object, and the
    // defaults must be appended exactly once.
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=X\n");
    std::vector<std::thread> threads;
    std::vector<const TPDVConfig*> seen(3, nullptr);
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &TPDVConfig::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_EQ(fileText(), "PDV.Printer=X\n" + AllDefaults);
}

TEST_F(TPDVConfigTest, ReadOnceUntilReset)
{
    load("PDV.AppName=Primeiro\n");
    // The file changes after the first load, but Instance() keeps the values it already read until
    // Reset().
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Segundo\n");
    EXPECT_EQ(TPDVConfig::Instance().AppName(), QStringLiteral("Primeiro"));
    TPDVConfig::Reset();
    EXPECT_EQ(TPDVConfig::Instance().AppName(), QStringLiteral("Segundo"));
}

TEST_F(TPDVConfigTest, FirstUseSetsTheInternetCacheMode)
{
    // Each new instance sets the TInternetTest revalidation mode from this switch when first used,
    // as the second load with "sim" shows.
    load("PDV.RevalidarConexaoInternet=Nao\n");
    EXPECT_FALSE(TInternetTest::Revalidate());
    TPDVConfig::Reset();
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.RevalidarConexaoInternet=sim\n");
    TPDVConfig::Instance();
    EXPECT_TRUE(TInternetTest::Revalidate());
}

TEST_F(TPDVConfigTest, ReadOnlyFileStartsWithTheDefaultsInMemoryAndSaysSo)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=X\nPDV.CatracaPorta=4370\n");
    // The warning checked below goes to Logs/Logs.txt inside this folder, which becomes unwritable
    // next.
    ConfigureLogger(); // its file is open before the folder closes
    QFile::setPermissions(folder.file(QStringLiteral("TavoPDV.properties")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const auto folderPermissions = QFile::permissions(folder.path());
    // Removing the folder's write bits as well means neither the file nor any new file next to it
    // can be written.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    {
        // On POSIX, permission bits do not stop a privileged user, so the read-only setup only
        // holds for an unprivileged one.
        test::UnprivilegedUser operatorUser;
        const TPDVConfig& config = TPDVConfig::Instance();
        EXPECT_EQ(config.Printer(), QStringLiteral("X"));
        EXPECT_EQ(config.CatracaPorta(), 4370);
        EXPECT_EQ(config.CatracaHost(), QStringLiteral("0.0.0.0")) << "the defaults hold in memory";
        EXPECT_EQ(config.MargemDireita(), 6);
        EXPECT_TRUE(config.IsValidaSenhaEvento());
    }
    // Deleting entries needs write permission on the folder, so it is restored before the folder
    // is cleaned up.
    QFile::setPermissions(folder.path(), folderPermissions);
    EXPECT_EQ(fileText(), "PDV.Printer=X\nPDV.CatracaPorta=4370\n");
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("Logs/Logs.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN]"))) << log.toStdString();
    // The warning lists the defaults that could not be saved, starting with PDV.Comprovante, the
    // first line of AllDefaults.
    EXPECT_TRUE(log.contains(QStringLiteral("TPDVConfig: os valores padrão de PDV.Comprovante, "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("não puderam ser gravados"))) << log.toStdString();
}

TEST_F(TPDVConfigTest, OversizedSettingsFilesAreRefusedUnread)
{
    QByteArray huge = "PDV.Printer=X\n";
    // A comment line alone as long as MaxFileSize pushes the file past the limit, whatever the
    // rest holds.
    huge += "// " + QByteArray(TPropertiesFile::MaxFileSize, 'x') + "\n";
    folder.write(QStringLiteral("TavoPDV.properties"), huge);
    // The web settings file is made oversized too; its refusal is read from TWebConfig::Problem().
    folder.write(QStringLiteral("TavoWeb.properties"), "Web.Host=h\n" + huge);
    try {
        TPDVConfig::Instance();
        ADD_FAILURE() << "a settings file of over a megabyte was loaded";
    } catch (const EPropertiesFileException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo de configuração %1 é maior que o limite de 1024 KB e não foi lido.")
                                   .arg(folder.file(QStringLiteral("TavoPDV.properties"))));
    }
    // A refused file is not appended to, so its bytes stay exactly as written.
    EXPECT_EQ(fileText(), huge) << "nothing appended";
    EXPECT_TRUE(TWebConfig::Problem().contains(QStringLiteral("TavoWeb.properties é maior que o limite")));

    // Just under the limit is read.
    TPDVConfig::Reset();
    // Cut 1000 bytes below the limit: the printer line stays whole and the comment loses its line
    // break, yet the file is read.
    folder.write(QStringLiteral("TavoPDV.properties"), huge.left(TPropertiesFile::MaxFileSize - 1000));
    EXPECT_EQ(TPDVConfig::Instance().Printer(), QStringLiteral("X"));
}

} // namespace
} // namespace tavo
