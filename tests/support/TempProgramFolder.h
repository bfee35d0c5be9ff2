#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavo::test {

// Points the program's folder at a fresh temporary folder for the lifetime of
// the object, so that properties files, the database and the logs of a test
// never touch the build tree. The process-wide settings objects, the logger,
// the internet-test cache, the local database connections, the shared
// point-of-sale record, the clock, the limits of the service link, the
// termination request and a stop of transfers are reset on construction and
// destruction, so each test reads its own files.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path() const;
    // Absolute path of `name` inside the folder.
    QString file(const QString& name) const;
    // Writes `text` (UTF-8) to `name`, creating subfolders; returns its path.
    QString write(const QString& name, const QByteArray& text) const;
    // Contents of `name`, empty when missing.
    QByteArray read(const QString& name) const;

    // Forgets the settings objects, the logger and the internet-test cache.
    static void resetProcessState();

private:
    QTemporaryDir m_dir;
};

} // namespace tavo::test
