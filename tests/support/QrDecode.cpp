/*
 * Reads symbols off a PDF by running two command-line tools. pdftoppm rasterises every page to
 * grayscale PNGs in a temporary folder, then zbarimg decodes each page in file-name order and its
 * output lines are collected. runTool wraps one blocking QProcess run and turns a timeout or a
 * crash into an exit code of -1. The first tool that fails stops the work, with its reason stored
 * in problem and any codes read so far kept.
 */
#include "support/QrDecode.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavo::test {

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun result;
    // Waits up to 60 seconds; on timeout the process is killed and reaped before the QProcess goes
    // out of scope, and exitCode stays -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    // A crash is reported as -1 even when an exit code could be read, so callers test a single
    // number.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

QrDecoding DecodePdfCodes(const QString& pdfPath, int dpi)
{
    QrDecoding result;
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (pdftoppm.isEmpty() || zbarimg.isEmpty()) {
        result.problem = QStringLiteral("pdftoppm or zbarimg is missing (scripts/setup installs poppler-utils and zbar-tools)");
        return result;
    }
    QTemporaryDir dir;
    const ToolRun raster = runTool(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                      QStringLiteral("-png"), pdfPath, dir.filePath(QStringLiteral("page"))});
    if (raster.exitCode != 0) {
        result.problem = QStringLiteral("pdftoppm failed on %1: %2").arg(pdfPath, raster.err);
        return result;
    }
    // Sorted by name, so codes come out in the order of the page file names pdftoppm wrote under
    // the "page" prefix.
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        // zbarimg answers 4 when a page carries no symbol at all.
        const ToolRun decoded = runTool(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), dir.filePath(page)});
        if (decoded.exitCode != 0 && decoded.exitCode != 4) {
            result.problem = QStringLiteral("zbarimg failed on %1: %2").arg(page, decoded.err);
            return result;
        }
        // With --raw each decoded text is printed on its own line without a symbol-type prefix;
        // blank lines are dropped and each kept line is trimmed.
        for (const QString& line : decoded.out.split(u'\n', Qt::SkipEmptyParts))
            result.codes << line.trimmed();
    }
    return result;
}

} // namespace tavo::test
