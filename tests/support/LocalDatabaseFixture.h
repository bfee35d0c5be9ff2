#pragma once

#include "support/QtPrinting.h"

#include "support/TempProgramFolder.h"

#include <memory>
#include <gtest/gtest.h>

namespace tavo::test {

// A fresh program folder and a fresh local database per test: the database,
// properties files and logs of the test live in a temporary folder that is
// removed afterwards.
class LocalDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return m_folder->path(); }
    QString filePath(const QString& name) const { return m_folder->file(name); }
    TempProgramFolder& programFolder() { return *m_folder; }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

} // namespace tavo::test
