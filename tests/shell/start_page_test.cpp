// The start page's logic: which address it opens, the POST request and body,
// the decoding of what a server sends back, and the pop-ups' settings.
#include "shell/start_page.h"

#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

using txt::fromUtf8;

namespace {

// Builds a QString from a UTF-8 literal such as the Korean test texts.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }
// Copies every byte with an explicit length, so CP949 bytes pass through unchanged and no
// terminator is added.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Compresses with zlib: windowBits 16 + 15 gives gzip, 15 zlib, -15 bare deflate.
QByteArray compress(const QByteArray& data, int windowBits)
{
    // Zero-initialised, so the allocator fields are null and zlib uses its own.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives an upper bound for the output, so a single deflate call with Z_FINISH can
    // complete and return Z_STREAM_END.
    QByteArray out(static_cast<qsizetype>(deflateBound(&s, static_cast<uLong>(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes actually produced.
    out.resize(static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    return out;
}

}  // namespace

TEST(StartPage, AddressIsTheWebPageOnlyWhenOnlineAndSet)
{
    struct Case {
        const char* what;
        const char* startPage;   // null: no Site.ini
        bool online;
        bool web;
    } cases[] = {
        {"online with a start page", "http://start.example/main.asp", true, true},
        {"offline with a start page", "http://start.example/main.asp", false, false},
        {"online, empty setting", "", true, false},
        {"online, blanks only", "   ", true, false},
        {"online, no Site.ini", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir ini;
        // A fresh folder per case; a null startPage leaves it without Site.ini.
        if (c.startPage) ini::Profile(ini.file("Site.ini")).writeString("Web", "StartPage", c.startPage);
        const QString address = shell::startPageAddress(ini.path(), c.online);
        // Every case that is not web gets the local page: the ini path with "index.htm" appended.
        if (c.web) EXPECT_EQ(address, u(c.startPage));
        else EXPECT_EQ(address, QString::fromStdString(ini.path() + "index.htm"));
    }
}

TEST(StartPage, PostRequestCarriesExactlyTheThreeHeaders)
{
    const QNetworkRequest request = shell::postRequest(QUrl(u("http://start.example/main.asp")));
    EXPECT_EQ(request.url(), QUrl(u("http://start.example/main.asp")));
    const QList<QByteArray> expected = {"Content-Type", "Accept-Language", "Accept-Encoding"};
    // The list must match in order and count, so an added or reordered header fails.
    EXPECT_EQ(request.rawHeaderList(), expected);
    EXPECT_EQ(request.rawHeader("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.rawHeader("Accept-Language"), "ko");
    EXPECT_EQ(request.rawHeader("Accept-Encoding"), "gzip, deflate");
    EXPECT_GT(request.transferTimeout(), 0);

    EXPECT_TRUE(shell::postBody("").isEmpty());
    const std::string data = "school=" + fromUtf8("가온") + "&year=2026";
    // The body is the given bytes, CP949 included, with no trailing zero appended.
    EXPECT_EQ(shell::postBody(data), bytes(data));   // the bytes as they are, no terminator
}

TEST(StartPage, DecodesTheContentEncodings)
{
    // Repeating the text 200 times gives a body long enough that the damaged and truncated cases
    // below still hold compressed data.
    const QByteArray page = QString(u("<html><body>시작 페이지 ")).repeated(200).toUtf8();
    struct Case {
        const char* encoding;
        QByteArray body;
    } cases[] = {
        {"gzip", compress(page, 16 + MAX_WBITS)},
        {"GZIP", compress(page, 16 + MAX_WBITS)},
        {"x-gzip", compress(page, 16 + MAX_WBITS)},
        {"deflate", compress(page, MAX_WBITS)},
        {"deflate", compress(page, -MAX_WBITS)},   // bare deflate data, as some servers send it
        {"identity", page},
        {"", page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const auto decoded = shell::decodeContent(c.body, c.encoding);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, page);
    }
}

TEST(StartPage, RefusesDamagedOrUnknownContent)
{
    const QByteArray page = QByteArray("<html>start</html>").repeated(100);
    const QByteArray gz = compress(page, 16 + MAX_WBITS);
    QByteArray flipped = gz;
    // Flips bits of the middle byte, damaging the compressed data while keeping the gzip header
    // intact.
    flipped[gz.size() / 2] = static_cast<char>(flipped[gz.size() / 2] ^ 0x5A);
    struct Case {
        const char* what;
        QByteArray body;
        const char* encoding;
    } cases[] = {
        {"truncated gzip", gz.left(gz.size() / 2), "gzip"},
        {"gzip without its trailer", gz.left(gz.size() - 4), "gzip"},
        {"damaged gzip", flipped, "gzip"},
        {"not compressed at all", page, "gzip"},
        {"unknown encoding", page, "br"},
    };
    // Plain bytes labelled gzip and the unknown "br" both yield no value instead of the raw body.
    for (const Case& c : cases) {
        EXPECT_FALSE(shell::decodeContent(c.body, c.encoding).has_value()) << c.what;
    }
}

TEST(StartPage, DecodesHtmlByItsCharset)
{
    const std::string korean = "학교 성적";
    const QByteArray utf8 = bytes(korean);
    const QByteArray cp949 = bytes(fromUtf8(korean));
    struct Case {
        const char* what;
        QByteArray html;
        QByteArray contentType;
    } cases[] = {
        {"UTF-8 without charset", "<p>" + utf8 + "</p>", {}},
        {"CP949 without charset", "<p>" + cp949 + "</p>", {}},
        {"meta euc-kr", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\"><p>" + cp949, {}},
        {"meta charset=\"ks_c_5601-1987\"", "<meta charset=\"ks_c_5601-1987\"><p>" + cp949, {}},
        {"meta utf-8", "<meta charset=utf-8><p>" + utf8, {}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<p>" + utf8, {}},
        {"content type wins over meta", "<meta charset=\"utf-8\"><p>" + cp949, "text/html; charset=EUC-KR"},
        {"content type utf-8", "<p>" + utf8, "text/html;charset=\"UTF-8\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no charset anywhere, both UTF-8 and CP949 bytes must still come out as the Korean
        // text, without any U+FFFD replacement character.
        const QString text = shell::decodeHtml(c.html, c.contentType);
        EXPECT_TRUE(text.contains(u("학교 성적"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    }
}

TEST(StartPage, ErrorPageIsKoreanAndEscapesTheAddress)
{
    const QString page = shell::errorPageHtml(u("http://a.example/?x=<b>"), u("연결 거부"));
    EXPECT_TRUE(page.contains(u("페이지를 열 수 없습니다.")));
    // The address's "<b>" must appear only escaped, while the reason text is included as given.
    EXPECT_TRUE(page.contains(u("&lt;b&gt;")));
    EXPECT_FALSE(page.contains(u("<b>")));
    EXPECT_TRUE(page.contains(u("연결 거부")));
}

TEST(StartPage, AddressUrl)
{
    EXPECT_EQ(shell::addressUrl(u("http://a.example/x")).scheme(), u("http"));
    // An upper-case scheme is returned lower-case.
    EXPECT_EQ(shell::addressUrl(u("HTTPS://a.example/x")).scheme(), u("https"));
    const QUrl local = shell::addressUrl(u("/tmp/프로그램 폴더/ini/index.htm"));
    EXPECT_TRUE(local.isLocalFile());
    // A plain path with blanks and Korean letters becomes a file URL that gives the same path
    // back.
    EXPECT_EQ(local.toLocalFile(), u("/tmp/프로그램 폴더/ini/index.htm"));
}

TEST(StartPage, PopUpNumbersInAName)
{
    struct Case {
        const char* name;
        std::vector<int> numbers;
    } cases[] = {
        {"Label_PopUp_01", {1}}, {"Label_PopUp_04", {4}},   {"Label_PopUp_05", {}},
        {"Label", {}},           {"x01_02", {1, 2}},         {"Label_PopUp_1", {}},
    };
    // Only two-digit numbers 01 to 04 count: "_05" and "_1" give nothing, and "x01_02" gives both
    // numbers in order.
    for (const Case& c : cases) EXPECT_EQ(shell::popUpNumbersIn(c.name), c.numbers) << c.name;
}

TEST(StartPage, PopUpChoiceIsWrittenInItsOwnSectionAndClosesForThatDayOnly)
{
    testsupport::TempDir ini;
    const std::string today = fromUtf8("2026년 12월 12일 토요일");
    const std::string yesterday = fromUtf8("2026년 12월 11일 금요일");
    ini::Profile kv(ini.file("KvWin.ini"));
    kv.writeString("year", "yearkind", "2026");
    kv.writeString("CheckBox_PopUp_03", "Time", yesterday);

    // Pop-up 3 is dated the previous day only, so none is closed for today.
    EXPECT_EQ(shell::popUpsClosedForToday(ini.path(), today), (std::array<bool, 4>{false, false, false, false}));

    shell::recordPopUpChoice(ini.path(), "CheckBox_PopUp_02", true, today);
    EXPECT_EQ(kv.readString("CheckBox_PopUp_02", "Checked"), "1");
    EXPECT_EQ(kv.readString("CheckBox_PopUp_02", "Time"), today);
    // Recording touches only its own section: the other pop-ups get none, and the year key stays.
    for (const char* other : {"CheckBox_PopUp_01", "CheckBox_PopUp_04"}) EXPECT_FALSE(kv.sectionExists(other));
    EXPECT_EQ(kv.readString("CheckBox_PopUp_03", "Time"), yesterday);
    EXPECT_FALSE(kv.sectionExists("CheckBox_PopUp_03") && !kv.readString("CheckBox_PopUp_03", "Checked").empty());
    EXPECT_EQ(kv.readString("year", "yearkind"), "2026");

    EXPECT_EQ(shell::popUpsClosedForToday(ini.path(), today), (std::array<bool, 4>{false, true, false, false}));
    // Pop-up 2, dated today, is closed only for today. Pop-up 3 has only a Time and no Checked
    // key, yet it reads as closed for its own day.
    EXPECT_EQ(shell::popUpsClosedForToday(ini.path(), yesterday), (std::array<bool, 4>{false, false, true, false}));

    // Unticking writes "0" and the day again.
    shell::recordPopUpChoice(ini.path(), "CheckBox_PopUp_02", false, today);
    EXPECT_EQ(kv.readString("CheckBox_PopUp_02", "Checked"), "0");
    EXPECT_EQ(kv.readString("CheckBox_PopUp_02", "Time"), today);
}
