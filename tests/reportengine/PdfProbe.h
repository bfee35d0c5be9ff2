#pragma once

// Reads a rendered PDF back the way a person would see it: its text through
// pdftotext (layout kept) and its page sizes through pdfinfo, both from
// poppler-utils.

#include "reportengine/Tavo.Report.Renderer.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <vector>

namespace tavo::test {

// The moment the layout tests print at.
inline const QDateTime PrintedAt(QDate(2026, 5, 20), QTime(14, 30, 15));

struct PdfProbe {
    QString text;                 // every page, pages separated by form feeds
    std::vector<QSizeF> pageSizes; // millimetres

    QStringList pages() const
    {
        QStringList out = text.split(QChar(u'\f'));
        if (!out.isEmpty() && out.back().trimmed().isEmpty())
            out.removeLast();
        return out;
    }

    static QString run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static PdfProbe ofFile(const QString& path)
    {
        PdfProbe probe;
        probe.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        const QString info = run(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), path});
        static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        for (auto it = size.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            probe.pageSizes.emplace_back(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
        }
        return probe;
    }

    static int& keptCount()
    {
        static int count = 0;
        return count;
    }

    static PdfProbe of(const RenderedReport& report)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        report.writePdf(path);
        // TAVO_KEEP_PDF=<folder> keeps a copy of every checked document to look at.
        const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF");
        if (!keep.isEmpty())
            QFile::copy(path, QStringLiteral("%1/%2-%3.pdf").arg(keep, report.documentName()).arg(++keptCount()));
        return ofFile(path);
    }
};

} // namespace tavo::test
