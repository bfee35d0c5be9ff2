/*
 * Each test gets a new temporary program folder, dropped after the test.
 */
#include "support/LocalDatabaseFixture.h"

namespace tavo::test {

void LocalDatabaseFixture::SetUp() { m_folder = std::make_unique<TempProgramFolder>(); }

void LocalDatabaseFixture::TearDown() { m_folder.reset(); }

} // namespace tavo::test
