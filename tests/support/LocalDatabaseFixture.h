#pragma once

#include "support/QtPrinting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::test {

// A fresh program folder per test: the local database, properties files and
// logs of the test live in a temporary folder that is removed afterwards.
class LocalDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

} // namespace tavo::test
