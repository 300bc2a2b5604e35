// The widget edge of the text layer: QString <-> CP949 bytes (base/text/cp949.h
// holds the text itself; only the widgets see a QString).
#pragma once

#include <string>
#include <string_view>

class QString;

namespace txt {

std::string fromQString(const QString& s);   // throws EncodingError
QString toQString(std::string_view cp949);

}  // namespace txt
