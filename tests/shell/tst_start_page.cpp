// The start page in the main window: the local index.htm when offline, the
// POST to the start page address when online (against a small HTTP server
// inside the test), replies that are compressed, in code page 949 or never
// come, and the four pop-up panels with their day check, check boxes,
// "닫기" labels and picture areas.
#include "shell/main_window.h"

#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "shell/start_page.h"
#include "tools/program_fixture.h"
#include "tools/test_support.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <memory>

#include <zlib.h>

using testsupport::part;
using testsupport::u;
using txt::fromUtf8;

namespace {

// A program folder with an ini folder, the scripted platform on 2026-12-12.
struct Program : testsupport::ProgramFolder {
    // The scripted clock is fixed, so the day text written and compared by the pop-up tests is
    // known in advance.
    Program() : ProgramFolder(testsupport::ProgramFiles::EmptyIni) { sys.setClock(2026, 12, 12); }
    // Copies the index.htm kept in the source tree into the year's ini folder. Only the tests that
    // expect the local page text call it; aMissingIndexPageShowsTheErrorPage does not.
    void shipIndexPage() const
    {
        std::filesystem::copy_file(testsupport::testsSourceDir() + "/../ini/index.htm", data::yearContext().iniDir() + "index.htm");
    }
    // Each call opens a new Profile on the file, so a read after a write sees the file as it now
    // stands.
    ini::Profile site() const { return ini::Profile(data::yearContext().iniDir() + "Site.ini"); }
    ini::Profile kvwin() const { return ini::Profile(data::yearContext().iniDir() + "KvWin.ini"); }
};

// One HTTP exchange as the server saw it.
struct SeenRequest {
    QByteArray requestLine;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Header names are matched without regard to case, and the first match wins. A missing header
    // gives an empty array, so use hasHeader to tell absence from an empty value.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
        return {};
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

// A tiny HTTP/1.1 server in this process: records each request (line,
// headers, body by Content-Length) and answers with the reply it was given.
class TinyServer : public QObject {
public:
    // Each connection gets its own shared buffer, kept alive by the lambda's capture, because a
    // request can arrive over several readyRead signals.
    TinyServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // Nothing is parsed until the blank line that ends the headers has arrived.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    SeenRequest seen;
                    // The lines are split on '\n' and trimmed, which removes the '\r'. A line with
                    // no colon, or with a colon in first place, is skipped.
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    seen.requestLine = lines.value(0).trimmed();
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon > 0) seen.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                    }
                    // A missing Content-Length reads as 0. Example: if the headers end at offset
                    // 100 and the length is 5, the request is complete at 100 + 4 + 5 = 109 bytes.
                    const qsizetype length = seen.header("Content-Length").toLongLong();
                    if (buffer->size() < end + 4 + length) return;
                    seen.body = buffer->mid(end + 4, length);
                    // Every request gets the same stored reply, and the connection is then closed;
                    // the disconnected signal deletes the socket.
                    requests.append(seen);
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Listens on a free loopback port chosen by the system; url() reads that port back.
        if (!server_.listen(QHostAddress::LocalHost)) qFatal("no local port");
    }
    QString url(const char* path) const { return u("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(u(path)); }
    // The status is always 200, and Content-Length is counted from the body. Each header passed in
    // must end in "\r\n", since the text is joined as it is.
    void setReply(const QByteArray& headers, const QByteArray& body)
    {
        reply = "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
    }

    QList<SeenRequest> requests;
    QByteArray reply;

private:
    QTcpServer server_;
};

QByteArray gzip(const QByteArray& data)
{
    z_stream s{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip wrapper instead of a zlib one, which is what
    // "Content-Encoding: gzip" declares.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized by deflateBound, so a single deflate call with Z_FINISH can write the
    // whole stream; the array is then cut to total_out.
    QByteArray out(static_cast<qsizetype>(deflateBound(&s, static_cast<uLong>(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    return out;
}

// A left click delivered straight to the widget, wherever it lies on screen.
void click(QWidget* w)
{
    // The press and the release are sent straight to the widget at its centre, so the click does
    // not depend on where the widget lies or what covers it; after the release no buttons are
    // held.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

// n must be 1 to 4; it picks panels[n - 1].
QWidget* popUp(const TMainForm& form, int n)
{
    QWidget* const panels[] = {form.Panel_PopUp_01, form.Panel_PopUp_02, form.Panel_PopUp_03, form.Panel_PopUp_04};
    return panels[n - 1];
}

}  // namespace

class TestStartPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all the slots, so that every request goes straight to the local test
    // server.
    void initTestCase()
    {
        // The test server is on this computer: no proxy in between.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }

    // The start address points at an unused port, but with the internet reported off the local
    // index.htm is shown. The hidden web panel is shown again once Timer3 stops, and the absence
    // of U+FFFD shows the page was decoded without replacement characters.
    void offlineShowsTheIniFoldersIndexPage()
    {
        Program p;
        p.shipIndexPage();
        p.site().writeString("Web", "StartPage", "http://127.0.0.1:9/never");
        p.sys.internet = false;
        TMainForm form(TMainForm::Startup::Skip);
        form.Webpanel->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer3->isActive(), 3000);
        QVERIFY(!form.Webpanel->isHidden());
        QVERIFY(!form.webBrowser1->isHidden());
        const QString text = form.webBrowser1->toPlainText();
        QVERIFY2(text.contains(u("처음 사용하실 때")), qPrintable(text));
        QVERIFY(text.contains(u("기초작업 → 학교기본자료")));
        QVERIFY(!text.contains(QChar(0xFFFD)));
    }

    // No index.htm is copied, so the start page falls back to the error page.
    void aMissingIndexPageShowsTheErrorPage()
    {
        Program p;
        TMainForm form(TMainForm::Startup::Skip);
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer3->isActive(), 3000);
        QVERIFY(form.webBrowser1->toPlainText().contains(u("페이지를 열 수 없습니다.")));
    }

    // The loop at the end checks every Accept-Encoding header, so a second one with another value
    // would fail.
    void onlineTheStartPageIsAPostWithAnEmptyBodyAndTheThreeHeaders()
    {
        Program p;
        p.shipIndexPage();
        TinyServer server;
        server.setReply("Content-Type: text/html; charset=utf-8\r\n", u("<html><body><p>온라인 시작 페이지</p></body></html>").toUtf8());
        p.site().writeString("Web", "StartPage", server.url("/start/main.asp").toStdString());
        p.sys.internet = true;
        TMainForm form(TMainForm::Startup::Skip);

        QTRY_VERIFY_WITH_TIMEOUT(form.webBrowser1->toPlainText().contains(u("온라인 시작 페이지")), 5000);
        QCOMPARE(server.requests.size(), 1);
        const SeenRequest& r = server.requests[0];
        QCOMPARE(r.requestLine, QByteArray("POST /start/main.asp HTTP/1.1"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("ko"));
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("gzip, deflate"));
        QCOMPARE(r.header("Content-Length"), QByteArray("0"));
        QCOMPARE(r.body.size(), 0);
        for (const auto& h : r.headers)
            QVERIFY2(h.first.compare("Accept-Encoding", Qt::CaseInsensitive) != 0 || h.second == "gzip, deflate", h.second);
    }

    // The data holds the code page 949 bytes from fromUtf8. The body must arrive byte for byte,
    // and Content-Length counts bytes, not characters.
    void postDataIsSentAsItsBytes()
    {
        Program p;
        TinyServer server;
        server.setReply("Content-Type: text/html\r\n", "<p>ok</p>");
        QTextBrowser browser;
        const std::string data = "school=" + fromUtf8("가온") + "&year=2026";
        shell::NavigateWithPost(&browser, server.url("/form"), data);
        QTRY_VERIFY_WITH_TIMEOUT(browser.toPlainText().contains(u("ok")), 5000);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].body, QByteArray(data.data(), static_cast<qsizetype>(data.size())));
        QCOMPARE(server.requests[0].header("Content-Length"), QByteArray::number(static_cast<int>(data.size())));
    }

    // The reply is gzip-compressed code page 949 labelled euc-kr; the Korean text appears only if
    // the page is both decompressed and decoded.
    void compressedAndKoreanRepliesAreShownDecoded()
    {
        Program p;
        TinyServer server;
        const std::string cp949 = fromUtf8("<html><body>학교 공지사항</body></html>");
        const QByteArray body = gzip(QByteArray(cp949.data(), static_cast<qsizetype>(cp949.size())));
        server.setReply("Content-Type: text/html; charset=euc-kr\r\nContent-Encoding: gzip\r\n", body);
        QTextBrowser browser;
        shell::NavigateWithPost(&browser, server.url("/notice"), {});
        QTRY_VERIFY_WITH_TIMEOUT(browser.toPlainText().contains(u("학교 공지사항")), 5000);
    }

    void anUnreachablePageShowsTheErrorPage()
    {
        Program p;
        // A port is taken by listening and then freed when the server goes out of scope, so the
        // connection is refused; the error page names the host.
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        QTextBrowser browser;
        shell::NavigateWithPost(&browser, u("http://127.0.0.1:%1/start").arg(port), {});
        QTRY_VERIFY_WITH_TIMEOUT(browser.toPlainText().contains(u("페이지를 열 수 없습니다.")), 10000);
        QVERIFY(browser.toPlainText().contains(u("127.0.0.1")));
    }

    // The local page is requested before the web reply comes back. The test waits for the server
    // to see the request, then gives the reply 200 ms to arrive, and the local page must stay on
    // screen.
    void aLaterNavigationWinsOverAReplyOnItsWay()
    {
        Program p;
        p.shipIndexPage();
        TinyServer server;
        server.setReply("Content-Type: text/html\r\n", "<p>late web reply</p>");
        QTextBrowser browser;
        shell::NavigateWithPost(&browser, server.url("/slow"), {});
        shell::NavigateWithPost(&browser, QString::fromStdString(data::yearContext().iniDir() + "index.htm"), {});
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
        QTest::qWait(200);
        QVERIFY(browser.toPlainText().contains(u("처음 사용하실 때")));
        QVERIFY(!browser.toPlainText().contains(u("late web reply")));
    }

    void popUpPanelsAreBuiltHiddenAtTheirPlaces()
    {
        Program p;
        TMainForm form(TMainForm::Startup::Skip);
        const struct {
            int n;
            QRect geometry;
            QStringList images;
        } rows[] = {
            {1, QRect(7, 8, 416, 361), {u("Image4"), u("Image5")}},
            {2, QRect(431, 8, 490, 569), {u("Image6"), u("Image7")}},
            {3, QRect(927, 8, 490, 569), {u("Image8")}},
            {4, QRect(15, 384, 416, 361), {}},
        };
        // Picture names are sorted before comparing, because findChildren order is not part of
        // what is checked; panel 4 has none.
        for (const auto& row : rows) {
            QWidget* panel = popUp(form, row.n);
            const QString nn = QString::asprintf("%02d", row.n);
            QVERIFY(panel);
            QCOMPARE(panel->objectName(), u("Panel_PopUp_") + nn);
            QCOMPARE(panel->parentWidget(), form.Webpanel);
            QVERIFY(panel->isHidden());
            QCOMPARE(panel->geometry(), row.geometry);
            auto* box = part<QCheckBox>(panel, qPrintable(u("CheckBox_PopUp_") + nn));
            QCOMPARE(box->text(), u("오늘 하루동안 창을 열지 않겠습니다."));
            auto* label = part<QLabel>(panel, qPrintable(u("Label_PopUp_") + nn));
            QCOMPARE(label->text(), u("닫기"));
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            QStringList images;
            for (QLabel* l : panel->findChildren<QLabel*>())
                if (l->objectName().startsWith(u("Image"))) images << l->objectName();
            images.sort();
            QCOMPARE(images, row.images);
        }
        QCOMPARE(part<QLabel>(form.Panel_PopUp_02, "Image7")->geometry(), QRect(129, 449, 157, 32));
    }

    // Panels 1 and 4 carry today's day text and panel 3 the previous day's; panel 2 has no entry.
    // Only the entries that match today hide their panel when Timer1's first tick runs.
    void theFirstTickHidesThePopUpsClosedForToday()
    {
        Program p;
        const std::string today = fromUtf8("2026년 12월 12일 토요일");
        p.kvwin().writeString("CheckBox_PopUp_01", "Time", today);
        p.kvwin().writeString("CheckBox_PopUp_03", "Time", fromUtf8("2026년 12월 11일 금요일"));
        p.kvwin().writeString("CheckBox_PopUp_04", "Time", today);
        TMainForm form(TMainForm::Startup::Skip);
        // Shown before the tick, as a later version might show them.
        for (int n = 1; n <= 4; ++n) popUp(form, n)->show();
        QTRY_VERIFY(!form.Timer1->isActive());
        QVERIFY(popUp(form, 1)->isHidden());
        QVERIFY(!popUp(form, 2)->isHidden());
        QVERIFY(!popUp(form, 3)->isHidden());   // yesterday's choice
        QVERIFY(popUp(form, 4)->isHidden());
    }

    // A click writes Checked and today's day text into its own section only; the other panels'
    // sections stay absent, and the year entry stays as written. A second click writes Checked as
    // 0.
    void theCheckBoxOfPanel02WritesOnlyItsOwnSection()
    {
        Program p;
        p.kvwin().writeString("year", "yearkind", "2026");
        TMainForm form(TMainForm::Startup::Skip);
        auto* box = part<QCheckBox>(form.Panel_PopUp_02, "CheckBox_PopUp_02");
        box->click();
        const ini::Profile kv = p.kvwin();
        QCOMPARE(kv.readString("CheckBox_PopUp_02", "Checked"), std::string("1"));
        QCOMPARE(kv.readString("CheckBox_PopUp_02", "Time"), fromUtf8("2026년 12월 12일 토요일"));
        for (const char* other : {"CheckBox_PopUp_01", "CheckBox_PopUp_03", "CheckBox_PopUp_04"})
            QVERIFY2(!kv.sectionExists(other), other);
        QCOMPARE(kv.readString("year", "yearkind"), std::string("2026"));
        box->click();
        QCOMPARE(p.kvwin().readString("CheckBox_PopUp_02", "Checked"), std::string("0"));
    }

    // Each close label hides only its own panel; the others stay shown.
    void closeLabelHidesItsOwnPanel()
    {
        Program p;
        TMainForm form(TMainForm::Startup::Skip);
        for (int n = 1; n <= 4; ++n) popUp(form, n)->show();
        click(part<QLabel>(form.Panel_PopUp_03, "Label_PopUp_03"));
        QVERIFY(popUp(form, 3)->isHidden());
        for (int n : {1, 2, 4}) QVERIFY(!popUp(form, n)->isHidden());
        click(part<QLabel>(form.Panel_PopUp_01, "Label_PopUp_01"));
        QVERIFY(popUp(form, 1)->isHidden());
        QVERIFY(!popUp(form, 2)->isHidden());
    }

    // Only Image6 and Image8 have addresses in Site.ini. Image4 has none, so its click adds
    // nothing, and the opened addresses are recorded in click order.
    void pictureAreasOpenTheirConfiguredPages()
    {
        Program p;
        p.site().writeString("Web", "Image6", "http://notice.example/6");
        p.site().writeString("Web", "Image8", "http://notice.example/8");
        TMainForm form(TMainForm::Startup::Skip);
        click(part<QLabel>(form.Panel_PopUp_02, "Image6"));
        click(part<QLabel>(form.Panel_PopUp_01, "Image4"));   // no address set: nothing
        click(part<QLabel>(form.Panel_PopUp_03, "Image8"));
        QCOMPARE(p.sys.urls, (std::vector<std::string>{"http://notice.example/6", "http://notice.example/8"}));
    }
};

QTEST_MAIN(TestStartPage)
#include "tst_start_page.moc"
