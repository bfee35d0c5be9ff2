#include "support/LocalDatabaseFixture.h"

#include "framework/Tavo.Clock.h"
#include "framework/Tavo.ProgramFolder.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"

namespace tavo::test {

void LocalDatabaseFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    ProgramFolder::set(m_folder.path());
    TPDVDatabase::Reset();
    TPDVPontoVendaBC::ResetInstance();
}

void LocalDatabaseFixture::TearDown()
{
    TPDVPontoVendaBC::ResetInstance();
    TPDVDatabase::Reset();
    Clock::reset();
    ProgramFolder::set({});
}

} // namespace tavo::test
