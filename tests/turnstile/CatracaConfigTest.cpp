// The turnstile as the terminal settings describe it.
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Exceptions.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"
#include "support/TurnstileSimulator.h"
#include "support/WaitUntil.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using namespace std::chrono_literals;
using test::TurnstileSimulator;

// Each test gets its own temporary program folder and a running turnstile simulator; settings are
// written into that folder before anything reads them.
class CatracaConfig : public ::testing::Test {
protected:
    void WriteSettings(const QByteArray& lines) { m_folder.write(QStringLiteral("TavoPDV.properties"), lines); }

    // Runs Initialize on a manager given no settings source and returns the message of the
    // EPDVCatracaException it raises, also checking that no thread is left running. "<connected>"
    // means Initialize raised nothing.
    QString InitializeFailure()
    {
        TPDVCatracaManager manager;
        try {
            manager.Initialize();
        } catch (const EPDVCatracaException& e) {
            EXPECT_FALSE(manager.IsRunning());
            return e.message();
        }
        return QStringLiteral("<connected>");
    }

    test::TempProgramFolder m_folder;
    TurnstileSimulator m_simulator;
};

TEST_F(CatracaConfig, SettingsComeFromTheTerminalProperties)
{
    WriteSettings("PDV.CatracaAtiva=Sim\nPDV.CatracaHost=10.0.0.7\nPDV.CatracaPorta=4370\nPDV.CatracaTempoEspera=250\n");
    // The keys map to Host, Porta and TempoEspera, the last read as milliseconds: 250 becomes
    // 250ms.
    const TPDVCatracaSettings settings = TPDVCatracaSettings::FromConfig();
    EXPECT_EQ(settings.Host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(settings.Porta, 4370);
    EXPECT_EQ(settings.TempoEspera, 250ms);
}

TEST_F(CatracaConfig, PauseWithoutRestIsRaisedToTheShortestPause)
{
    WriteSettings("PDV.CatracaTempoEspera=0\n");
    // A pause of 0 comes back as 10ms rather than no pause at all.
    EXPECT_EQ(TPDVCatracaSettings::FromConfig().TempoEspera, 10ms);
}

TEST_F(CatracaConfig, NewSettingsFileNamesNoController)
{
    // Its default host "0.0.0.0" would reach the local machine on Linux.
    WriteSettings("PDV.Printer=Termica\n");
    // A file with none of the turnstile keys fails on the host before the port is looked at.
    EXPECT_EQ(InitializeFailure(), QStringLiteral("O host (IP) da catraca não foi configurado!"));
    // Reset comes between the two files, so the second Initialize works from the rewritten
    // settings.
    TPDVConfig::Reset();
    WriteSettings("PDV.CatracaHost=10.0.0.7\n");
    EXPECT_EQ(InitializeFailure(), QStringLiteral("A  porta de comunicação da catraca não foi configurada!"));
}

TEST_F(CatracaConfig, EmptyHostIsReportedBeforeTheMissingPort)
{
    WriteSettings("PDV.CatracaHost=\nPDV.CatracaPorta=0\n");
    EXPECT_EQ(InitializeFailure(), QStringLiteral("O host (IP) da catraca não foi configurado!"));
}

TEST_F(CatracaConfig, ProgramManagerReleasesTheTurnsOfASale)
{
    m_simulator.SetAutoPassage(20ms);
    // The manager reads host, port and a 10 ms pause from the file. The port is the simulator's,
    // so Initialize connects to it.
    WriteSettings("PDV.CatracaAtiva=Sim\nPDV.CatracaHost=127.0.0.1\nPDV.CatracaPorta="
                  + QByteArray::number(m_simulator.Port()) + "\nPDV.CatracaTempoEspera=10\n");
    TPDVCatracaManager manager;
    ASSERT_TRUE(manager.Initialize());
    manager.AddSpin(2);
    ASSERT_TRUE(test::waitUntil([&] { return m_simulator.Passages() == 2 && manager.QueuedSpins() == 0; }));
    // R is a release and P a passage: each release comes only after the previous person passed,
    // with the simulator passing 20 ms after each release.
    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RPRP"));
    EXPECT_TRUE(manager.Finalize());
}

} // namespace
} // namespace tavo
