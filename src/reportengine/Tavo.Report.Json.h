#pragma once

// Stored form of a layout: a versioned JSON document. This is what the
// template table keeps and what the layout editor shows a technician.
//
//   { "format": "tavo-report", "version": 1, "name": "...",
//     "page": { "documentName", "paper": "custom"|"A4", "orientation", "width", "height",
//               "margins": { "top", "bottom", "left", "right" }, "columnWidth" },
//     "rules": { "<rule>": { "cases": { "<value>": "<text>" }, "otherwise": "<text>" } },
//     "title" | "pageHeader" | "detail" | "summary" | "pageFooter": <band>,
//     "groups": [ { "name", "field", "newPage", "keepTogether", "reprintHeader",
//                   "header": <band>, "footer": <band> } ] }
//   <band> = { "name", "height", "grows", "visible", "components": [ <component> ] }
//   <component> = { "type": "label"|"dataText"|"richText"|"picture"|"line"|"shape"|
//                           "systemVariable"|"computed"|"barcode",
//                   "name", "left", "top", "width", "height", ... }
//
// Reading is strict: an unknown property, a wrong type or a missing required
// property fails with a message that names it, so a mistyped edit never
// prints a silently different ticket.

#include "reportengine/Tavo.Report.Layout.h"

#include <QByteArray>

namespace tavo {

QByteArray layoutToJson(const ReportLayout& layout);
// Throws ETavoReportTemplateException naming the problem when the document
// cannot be read or does not describe a valid layout.
ReportLayout layoutFromJson(const QByteArray& json);

} // namespace tavo
