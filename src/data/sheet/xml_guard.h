// libxml2 as the sheet readers use it: made ready once, with an entity
// loader that loads nothing, so no document can make the parser open
// another file or a network address (a DTD, an external entity).
#pragma once

namespace sheet {

void prepareXmlParser();

}  // namespace sheet
