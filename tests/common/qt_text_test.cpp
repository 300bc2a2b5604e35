// The widget edge of the text layer: QString to and from CP949 bytes.
#include "common/qt_text.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using txt::fromUtf8;

TEST(Cp949Conversion, QStringEdge)
{
    EXPECT_EQ(txt::toQString(fromUtf8("학교 이름")), QString::fromUtf8("학교 이름"));
    EXPECT_EQ(txt::fromQString(QString::fromUtf8("똠c")), "\x8C\x63" "c");
    EXPECT_THROW(txt::fromQString(QString::fromUtf8("😀")), txt::EncodingError);
}

}  // namespace
