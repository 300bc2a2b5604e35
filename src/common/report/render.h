// Painting a report document with QPainter: on a printer (the preview and
// printing) or into a PDF file.
#pragma once

#include "common/report/document.h"

#include <string>

class QPainter;
class QPagedPaintDevice;

namespace report {

// Paints one page; the painter's origin is the paper's top-left corner and
// dpiX/dpiY are its device units per inch.
void paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY);

// Paints every page on a device whose painting origin is the paper's corner
// (a printer in full-page mode, a PDF writer without margins), starting a new
// device page for every page after the first.
void paintDocument(const Document& doc, QPagedPaintDevice& device);

// Writes the document as a PDF file of its paper size. Throws
// std::runtime_error when the file cannot be written.
void writePdf(const Document& doc, const std::string& path);

}  // namespace report
