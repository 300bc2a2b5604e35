// An HTML page saved under an .xls name (the way many reports reach a
// school), read in this process with libxml2's HTML parser as a browser or a
// spreadsheet program shows it, one sheet for the whole page:
//   - every row of every table, in page order, a table's first cell in
//     column A; a caption is a row of its own above its table's rows;
//   - a cell spanning several columns or rows holds its text in its first
//     cell, the cells it covers stay empty, and the cells after it move on
//     as the page shows them;
//   - text outside any table is a row of its own per paragraph, in column A;
//   - a table inside a cell is part of that cell's text;
//   - text as written: entities decoded, runs of blanks and line ends shown
//     as one blank, a line break (<br>, a paragraph) as a line end, a
//     non-breaking space as a blank, nothing at a cell's start or end; the
//     head, scripts and styles are not shown.
// The text's character set is the one its byte order mark names, else its
// meta element's, else UTF-8 when the bytes are valid UTF-8, else code page
// 949. Nothing is loaded from the network or from another file: the parser
// reads the bytes given and nothing else (no DTD, no entity, no image).
#pragma once

#include "data/sheet/reader_result.h"

#include <string>
#include <string_view>

namespace sheet {

class ReadControl;

ReaderResult ReadHtmlSheet(const std::string& path, ReadControl* control = nullptr);
ReaderResult ReadHtmlBytes(std::string_view bytes, ReadControl* control = nullptr);

// The character set a page names in its first bytes (byte order mark first,
// then a meta element), lower-cased; empty when it names none.
std::string htmlNamedCharset(std::string_view head);

}  // namespace sheet
