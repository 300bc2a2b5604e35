// The widget edge of the text layer: QString <-> CP949 bytes.
#include "common/qt_text.h"

#include "base/text/cp949.h"

#include <QString>

namespace txt {

std::string fromQString(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString toQString(std::string_view cp949)
{
    const std::string utf8 = toUtf8(cp949);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace txt
