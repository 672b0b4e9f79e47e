// The report laid out on A4 pages with page numbers: texts as text (found by
// a search, fonts embedded in a PDF) and graphs as vector drawings.
#pragma once

#include <string>

#include "report/reportdata.h"

class QPagedPaintDevice;

namespace fa::report {

// Paints the document onto device (a QPdfWriter, a QPrinter), its page size
// set to A4 first; new pages are begun on it as needed.
void PaintReport(const TReportDocument& doc, QPagedPaintDevice& device);
// The document as the bytes of a PDF file. Needs a QGuiApplication.
std::string ReportPdfBytes(const TReportDocument& doc);
// Writes the PDF file, replacing it only when complete (base::TFileReplacer);
// false when it could not be written.
bool WriteReportPdf(const TReportDocument& doc, const std::string& fileName);

}  // namespace fa::report
