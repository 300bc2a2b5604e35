// The start page of the main window: the panel Webpanel with the browser
// webBrowser1 (a QTextBrowser, which renders a subset of HTML) and four
// notice pop-up panels that a check box hides for the rest of the day.
//
// Settings (the ini folder's Site.ini, section [Web], CP949 values; empty or
// absent: nothing):
//   StartPage        the web start page opened when the computer is online;
//                    empty: the ini folder's index.htm also when online
//   Image4 .. Image8 the pages the pop-ups' picture areas open
// KvWin.ini keeps the pop-ups' state: [CheckBox_PopUp_0N] Checked and Time.
#pragma once

#include <QByteArray>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTextBrowser;

namespace shell {

// ---- Addresses ----

// Site.ini [Web] key of the ini folder (CP949; empty when absent).
std::string siteWebSetting(const std::string& iniFolder, std::string_view key);

// The address the start page opens: online and [Web] StartPage set: that
// address; otherwise iniFolder + "index.htm".
QString startPageAddress(const std::string& iniFolder, bool online);

// ---- NavigateWithPost ----

// The request of a web address: POST with exactly the headers
// "Content-Type: application/x-www-form-urlencoded", "Accept-Language: ko"
// and "Accept-Encoding: gzip, deflate" (the reply is decoded here, see
// decodeContent), and a transfer time-out.
QNetworkRequest postRequest(const QUrl& url);
// The body: the bytes of the post data without terminator (empty: empty).
QByteArray postBody(const std::string& postData);

// An HTTP body by its Content-Encoding ("gzip", "deflate", "identity" or
// empty; case ignored); std::nullopt when the encoding is unknown or the
// bytes are damaged or would grow beyond 64 MB.
std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& contentEncoding);

// The text of HTML bytes. The charset comes from the Content-Type value
// when it names one, else from a byte-order mark or a charset in the first
// 1024 bytes (a meta tag); EUC-KR and its aliases are read as code page 949;
// with no charset: UTF-8 when the bytes are valid UTF-8, else code page 949.
QString decodeHtml(const QByteArray& bytes, const QByteArray& contentType = {});

// The page shown when the start page cannot be opened (Korean).
QString errorPageHtml(const QString& address, const QString& detail);

// The address as a URL: "http:", "https:" and "file:" addresses as they
// stand, anything else as a local file path.
QUrl addressUrl(const QString& address);

// Opens the address in the browser. A local file is read and shown at once
// (missing: the error page). A web address is sent as postRequest/postBody
// through a network manager owned by the browser; the reply's page (decoded
// as above) or the error page is shown when it arrives. A later call
// supersedes a reply still on its way.
void NavigateWithPost(QTextBrowser* browser, const QString& address, const std::string& postData);

// ---- Pop-up panels ----

inline constexpr int kPopUpCount = 4;

// The section of pop-up n (1..4) in KvWin.ini: "CheckBox_PopUp_0n".
std::string popUpSection(int n);

// For n = 1..4 (index n - 1): true when [CheckBox_PopUp_0n] Time of the
// KvWin.ini in iniFolder equals today (the long date, CP949).
std::array<bool, kPopUpCount> popUpsClosedForToday(const std::string& iniFolder, const std::string& today);

// Check box click: in KvWin.ini's section named after the check box,
// Checked = "1"/"0" and Time = today.
void recordPopUpChoice(const std::string& iniFolder, const std::string& checkBoxName, bool checked,
                       const std::string& today);

// The pop-up numbers 1..4 whose "01".."04" occurs in a component name.
std::vector<int> popUpNumbersIn(std::string_view componentName);

// A label that reports a click of the left mouse button (hand cursor).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// A pop-up panel Panel_PopUp_0n: light-green 8-pixel border, a picture area
// (a plain coloured area named Picture_PopUp_0n) above a black bar with
// CheckBox_PopUp_0n "오늘 하루동안 창을 열지 않겠습니다." and Label_PopUp_0n
// "닫기", and its clickable picture areas Image4 .. Image8. Created hidden,
// at its place and size in the parent; the user can drag it.
class PopUpPanel : public QFrame {
    Q_OBJECT
public:
    PopUpPanel(int number, QWidget* parent);
    int number() const { return number_; }
    QCheckBox* checkBox() const { return checkBox_; }
    ClickLabel* closeLabel() const { return closeLabel_; }
    // The picture areas of this panel (none on panel 4).
    const std::vector<ClickLabel*>& imageAreas() const { return images_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int number_;
    QCheckBox* checkBox_ = nullptr;
    ClickLabel* closeLabel_ = nullptr;
    std::vector<ClickLabel*> images_;
    std::optional<QPoint> dragFrom_;
};

}  // namespace shell
