/*
 * Shows addresses in a QTextBrowser and runs the start page's notice pop-ups. NavigateWithPost
 * turns an address into a URL: a local file is read and shown at once, while an http(s) address is
 * POSTed through a QNetworkAccessManager kept as a named child of the browser. A reply is
 * content-decoded (gzip or deflate) and charset-decoded before setHtml. A counter held as a
 * browser property lets only the latest navigation's reply be shown. The pop-up part keeps per-day
 * choices in the KvWin settings file; PopUpPanel and ClickLabel are the draggable panels and their
 * clickable labels.
 */
#include "shell/start_page.h"

#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "shell/site_settings.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <zlib.h>

namespace shell {
namespace {

constexpr const char* kWebSection = "Web";
constexpr const char* kNetworkName = "startPageNetwork";
constexpr const char* kNavigationProperty = "kvNavigation";
constexpr int kTransferTimeoutMs = 30000;
// 64 MiB caps both a local file and an inflated body.
constexpr qsizetype kMaxPageSize = 64 * 1024 * 1024;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// ---- Content decoding ----

std::optional<QByteArray> inflateWith(const QByteArray& in, int windowBits)
{
    // windowBits picks the format, as decodeContent uses it: 16 + MAX_WBITS for gzip, MAX_WBITS
    // for zlib, -MAX_WBITS for bare deflate.
    z_stream s{};
    if (inflateInit2(&s, windowBits) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = static_cast<uInt>(in.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    // Output is collected in 16 KiB chunks until zlib reports the end of the stream.
    while (rc != Z_STREAM_END) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        // Any zlib error ends the loop; rc then is not Z_STREAM_END, so the result is empty.
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - s.avail_out));
        // Decompression stops once the output passes the cap, so a small body cannot grow without
        // bound; the result is then discarded.
        if (out.size() > kMaxPageSize) break;
        // The input ended before the stream did.
        if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0) break;
    }
    inflateEnd(&s);
    // Only a complete stream within the cap is returned; a truncated body gives nullopt.
    if (rc != Z_STREAM_END || out.size() > kMaxPageSize) return std::nullopt;
    return out;
}

// ---- Charsets ----

QByteArray charsetToken(const QByteArray& text, qsizetype from)
{
    // Works on lower-cased text. Blanks, '=', more blanks and an optional quote are skipped, then
    // token characters are read. Example: ` = "euc-kr"` gives "euc-kr", and text without '=' gives
    // empty.
    qsizetype i = from;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    };
    skipBlanks();
    if (i >= text.size() || text[i] != '=') return {};
    ++i;
    skipBlanks();
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const qsizetype start = i;
    while (i < text.size()) {
        const char c = text[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ':';
        if (!ok) break;
        ++i;
    }
    return text.mid(start, i - start).toLower();
}

// The value of the first "charset=" in the text (lower case; empty: none).
QByteArray findCharset(const QByteArray& text)
{
    // The whole text is lowered so "CharSet" also matches. An occurrence without a usable token is
    // passed over by moving 7 bytes on, and the first good one wins.
    const QByteArray lower = text.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf("charset", at)) >= 0) {
        at += 7;
        const QByteArray token = charsetToken(lower, at);
        if (!token.isEmpty()) return token;
    }
    return {};
}

// Exact comparison, so the name must already be lower case and trimmed, as findCharset leaves it.
bool isKoreanCharset(const QByteArray& name)
{
    static const char* const kNames[] = {"euc-kr", "euckr", "cp949", "ms949", "uhc", "windows-949", "x-windows-949",
                                         "ks_c_5601-1987", "ks_c_5601", "ksc5601", "ksc_5601", "korean"};
    for (const char* k : kNames)
        if (name == k) return true;
    return false;
}

QString fromCp949(const QByteArray& bytes)
{
    return txt::toQString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString decodeAuto(const QByteArray& bytes)
{
    // A strict UTF-8 decode is tried first; any invalid sequence sends the whole body to CP949.
    // Pure ASCII decodes the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return fromCp949(bytes);
}

QString decodeAs(const QByteArray& bytes, const QByteArray& charset)
{
    if (isKoreanCharset(charset)) return fromCp949(bytes);
    if (charset == "utf-8" || charset == "utf8") {
        QStringDecoder d(QStringDecoder::Utf8);
        return d(bytes);
    }
    // Any other name goes to Qt's decoder; a name Qt does not know falls back to the automatic
    // choice.
    QStringDecoder d(charset.constData());
    if (d.isValid()) return d(bytes);
    return decodeAuto(bytes);
}

void setPage(QTextBrowser* browser, const QString& html, const QUrl& base)
{
    // The base is set on both sides of setHtml so relative links and images resolve against it. An
    // error page gets an empty base.
    browser->document()->setBaseUrl(base);
    browser->setHtml(html);
    browser->document()->setBaseUrl(base);
}

void showLocalFile(QTextBrowser* browser, const QString& address, const QUrl& url)
{
    const QString path = url.toLocalFile();
    QFile file(path);
    // A missing, unreadable or over-sized file gives the error page rather than partial content.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPageSize) {
        setPage(browser, errorPageHtml(address, u("파일을 찾을 수 없습니다.")), QUrl());
        return;
    }
    // No content type is known here, so a byte order mark, a charset in the first 1024 bytes or
    // the automatic choice decides.
    setPage(browser, decodeHtml(file.readAll()), url);
}

QNetworkAccessManager* networkOf(QTextBrowser* browser)
{
    // Created on the first navigation and owned by the browser; later navigations reuse it.
    if (auto* nam = browser->findChild<QNetworkAccessManager*>(kNetworkName, Qt::FindDirectChildrenOnly)) return nam;
    auto* nam = new QNetworkAccessManager(browser);
    nam->setObjectName(kNetworkName);
    return nam;
}

// Each navigation gets a new number; a reply of an older one is dropped.
qulonglong nextNavigation(QTextBrowser* browser)
{
    // An absent property reads as 0, so the first navigation is number 1.
    const qulonglong n = browser->property(kNavigationProperty).toULongLong() + 1;
    browser->setProperty(kNavigationProperty, n);
    return n;
}

void showReply(QTextBrowser* browser, QNetworkReply* reply, const QString& address)
{
    const QByteArray raw = reply->readAll();
    // Only an error with nothing read gives the error page.
    if (reply->error() != QNetworkReply::NoError && raw.isEmpty()) {
        setPage(browser, errorPageHtml(address, reply->errorString()), QUrl());
        return;
    }
    // A server's own error page (404 and the like) is shown as it came.
    const std::optional<QByteArray> body = decodeContent(raw, reply->rawHeader("Content-Encoding"));
    if (!body) {
        setPage(browser, errorPageHtml(address, u("받은 내용을 읽을 수 없습니다.")), QUrl());
        return;
    }
    // The base is the reply's URL, which is where the page came from when a redirect was followed.
    setPage(browser, decodeHtml(*body, reply->rawHeader("Content-Type")), reply->url());
}

}  // namespace

// ---- Addresses ----

std::string siteWebSetting(const std::string& iniFolder, std::string_view key)
{
    return SiteSettings::inFolder(iniFolder).webAddress(kWebSection, key);
}

QString startPageAddress(const std::string& iniFolder, bool online)
{
    // Offline, or with StartPage empty, the page is iniFolder + "index.htm", so iniFolder must end
    // in a separator.
    if (online) {
        const std::string web = txt::trim(siteWebSetting(iniFolder, "StartPage"));
        // The Site.ini value is CP949 and goes through txt::toQString, while the local path is
        // taken as UTF-8.
        if (!web.empty()) return txt::toQString(web);
    }
    const std::string local = iniFolder + "index.htm";
    return QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size()));
}

// ---- NavigateWithPost ----

QNetworkRequest postRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // The body is sent as given; nothing here form-encodes it. Accept-Encoding names only what
    // decodeContent can undo.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Accept-Language", "ko");
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

QByteArray postBody(const std::string& postData)
{
    return QByteArray(postData.data(), static_cast<qsizetype>(postData.size()));
}

std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& contentEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    // Empty or "identity" passes the body through, and so does an empty body under any encoding.
    if (encoding.isEmpty() || encoding == "identity") return body;
    if (body.isEmpty()) return body;
    if (encoding == "gzip" || encoding == "x-gzip") return inflateWith(body, 16 + MAX_WBITS);
    if (encoding == "deflate") {
        // Meant as a zlib stream; some servers send the bare deflate data.
        if (auto z = inflateWith(body, MAX_WBITS)) return z;
        // This second try runs only when the zlib-wrapped reading fails.
        return inflateWith(body, -MAX_WBITS);
    }
    // Any other encoding, such as br, gives nullopt, which showReply turns into an error page.
    return std::nullopt;
}

QString decodeHtml(const QByteArray& bytes, const QByteArray& contentType)
{
    // The charset is decided in order: the Content-Type header, a byte order mark, a charset
    // within the first 1024 bytes, and last the automatic choice. Example: no header and bytes
    // starting EF BB BF give "utf-8".
    QByteArray charset = findCharset(contentType);
    if (charset.isEmpty()) {
        if (bytes.startsWith("\xEF\xBB\xBF")) charset = "utf-8";
        else if (bytes.startsWith("\xFF\xFE")) charset = "utf-16le";
        else if (bytes.startsWith("\xFE\xFF")) charset = "utf-16be";
    }
    if (charset.isEmpty()) charset = findCharset(bytes.left(1024));
    if (charset.isEmpty()) return decodeAuto(bytes);
    return decodeAs(bytes, charset);
}

QString errorPageHtml(const QString& address, const QString& detail)
{
    // Both the address and the detail are HTML-escaped, so neither can add markup to the page.
    return u("<html><body>"
             "<h3>페이지를 열 수 없습니다.</h3>"
             "<p>주소: %1</p>"
             "<p>%2</p>"
             "<p>인터넷 연결과 주소를 확인하세요.</p>"
             "</body></html>")
        .arg(address.toHtmlEscaped(), detail.toHtmlEscaped());
}

QUrl addressUrl(const QString& address)
{
    // Schemes are matched without regard to case. Anything else, such as "/home/x/index.htm", is
    // taken as a local path.
    const QString lower = address.trimmed().toLower();
    if (lower.startsWith(u("http://")) || lower.startsWith(u("https://")) || lower.startsWith(u("file:")))
        return QUrl(address.trimmed());
    return QUrl::fromLocalFile(address);
}

void NavigateWithPost(QTextBrowser* browser, const QString& address, const std::string& postData)
{
    if (!browser) return;
    // The number is taken before any early return, so a local or invalid address also makes a
    // pending older reply stale.
    const qulonglong navigation = nextNavigation(browser);
    const QUrl url = addressUrl(address);
    if (url.isLocalFile()) {
        showLocalFile(browser, address, url);
        return;
    }
    if (!url.isValid() || (url.scheme() != u("http") && url.scheme() != u("https"))) {
        setPage(browser, errorPageHtml(address, u("주소가 올바르지 않습니다.")), QUrl());
        return;
    }
    // Control returns at once; the page appears when the reply's finished signal arrives.
    QNetworkReply* reply = networkOf(browser)->post(postRequest(url), postBody(postData));
    // The browser is the connection's context object, so the handler does not run once the browser
    // is destroyed.
    QObject::connect(reply, &QNetworkReply::finished, browser, [browser, reply, address, navigation] {
        // The reply is released on every path, including a stale one.
        reply->deleteLater();
        if (browser->property(kNavigationProperty).toULongLong() != navigation) return;
        try {
            showReply(browser, reply, address);
        } catch (...) {
            // No exception leaves a network reply's handler.
        }
    });
}

// ---- Pop-up panels ----

std::string popUpSection(int n) { return "CheckBox_PopUp_0" + std::to_string(n); }

std::array<bool, kPopUpCount> popUpsClosedForToday(const std::string& iniFolder, const std::string& today)
{
    std::array<bool, kPopUpCount> closed{};
    const ini::KvWin settings = ini::KvWin::inFolder(iniFolder);
    // closed[n - 1] is true when the stored time is exactly the today string; any other stored
    // text, empty included, leaves the panel open.
    for (int n = 1; n <= kPopUpCount; ++n) closed[static_cast<std::size_t>(n - 1)] = settings.popUpTime(n) == today;
    return closed;
}

void recordPopUpChoice(const std::string& iniFolder, const std::string& checkBoxName, bool checked,
                       const std::string& today)
{
    // The section is the check box's object name, e.g. "CheckBox_PopUp_01", which is also the form
    // popUpSection gives for panels 1 to 9.
    ini::Profile settings(ini::KvWin::inFolder(iniFolder).path());
    settings.writeBool(checkBoxName, "Checked", checked);
    settings.writeString(checkBoxName, "Time", today);
}

std::vector<int> popUpNumbersIn(std::string_view componentName)
{
    std::vector<int> numbers;
    // Matches "0n" anywhere in the name: "Label_PopUp_03" gives [3] and "Image4" gives none.
    for (int n = 1; n <= kPopUpCount; ++n) {
        const std::string digits = "0" + std::to_string(n);
        if (componentName.find(digits) != std::string_view::npos) numbers.push_back(n);
    }
    return numbers;
}

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click; any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release inside the label; dragging out before release
    // cancels it. The flag is cleared on every release.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

namespace {

struct PanelPlace {
    int x, y, width, height;
};
// Indexed by panel number minus one, so the constructor expects 1 to kPopUpCount.
constexpr PanelPlace kPanelPlaces[kPopUpCount] = {
    {7, 8, 416, 361}, {431, 8, 490, 569}, {927, 8, 490, 569}, {15, 384, 416, 361}};

struct ImageArea {
    int panel;
    const char* name;
    int x, y, width, height;
};
// Click areas for the pictures, in panel coordinates over the layout. Each belongs to the panel
// whose number it names and is named as its [Web] key.
constexpr ImageArea kImageAreas[] = {
    {1, "Image4", 328, 103, 60, 55}, {1, "Image5", 25, 169, 60, 55},  {2, "Image6", 41, 225, 119, 39},
    {2, "Image7", 129, 449, 157, 32}, {3, "Image8", 361, 481, 118, 37},
};

void fill(QWidget* w, const QColor& background, const QColor& text = Qt::black)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    w->setPalette(pal);
}

}  // namespace

PopUpPanel::PopUpPanel(int number, QWidget* parent) : QFrame(parent), number_(number)
{
    const QString nn = QString::asprintf("%02d", number);
    setObjectName(u("Panel_PopUp_") + nn);
    const PanelPlace& place = kPanelPlaces[number - 1];
    setGeometry(place.x, place.y, place.width, place.height);
    // The layout's 8-pixel margins leave this colour showing as the border.
    fill(this, QColor(0x90, 0xEE, 0x90));   // light green: the 8-pixel border

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    auto* picture = new QLabel(this);
    picture->setObjectName(u("Picture_PopUp_") + nn);
    picture->setAlignment(Qt::AlignCenter);
    picture->setText(u("알림"));
    fill(picture, QColor(0xF5, 0xF8, 0xFC), QColor(0x30, 0x50, 0x80));
    layout->addWidget(picture, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(u("Bar_PopUp_") + nn);
    bar->setFixedHeight(28);
    fill(bar, Qt::black, Qt::white);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 2, 8, 2);
    checkBox_ = new QCheckBox(u("오늘 하루동안 창을 열지 않겠습니다."), bar);
    checkBox_->setObjectName(u("CheckBox_PopUp_") + nn);
    barLayout->addWidget(checkBox_);
    barLayout->addStretch(1);
    closeLabel_ = new ClickLabel(bar);
    closeLabel_->setObjectName(u("Label_PopUp_") + nn);
    closeLabel_->setText(u("닫기"));
    barLayout->addWidget(closeLabel_);
    layout->addWidget(bar);

    for (const ImageArea& area : kImageAreas) {
        if (area.panel != number) continue;
        auto* image = new ClickLabel(this);
        image->setObjectName(QString::fromLatin1(area.name));
        image->setGeometry(area.x, area.y, area.width, area.height);
        // Raised so the area lies above the picture label the layout placed.
        image->raise();
        images_.push_back(image);
    }
    // Panels start hidden; showing one is left to their owner.
    hide();
}

void PopUpPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The press point is kept in panel coordinates, and the panel comes to the front.
        dragFrom_ = event->position().toPoint();
        raise();
    }
    event->accept();
}

void PopUpPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Moves so the press point stays under the cursor. Pressed at (10,10) and dragged to (15,12)
    // in panel coordinates, the panel moves by (5,2).
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) move(mapToParent(event->position().toPoint() - *dragFrom_));
    event->accept();
}

void PopUpPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Clearing the point ends the drag, so a move without a fresh press moves nothing.
    dragFrom_.reset();
    event->accept();
}

}  // namespace shell
