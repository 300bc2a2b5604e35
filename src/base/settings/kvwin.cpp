/*
 * Maps KvWin's typed settings onto sections and keys of one ini::Profile, which reads or writes
 * the file on every call. Numbers go through readNumber, which turns absent, non-numeric or
 * out-of-int text into std::nullopt. Passwords are stored and checked as libsodium Argon2id hash
 * strings, and libsodium is started on first use.
 */
#include "base/settings/kvwin.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <climits>
#include <sodium.h>
#include <stdexcept>

namespace ini {
namespace {

void initSodium()
{
    // The function-local static runs sodium_init once per process; a failure is remembered, so
    // every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("암호 기능을 시작할 수 없습니다 (libsodium).");
}

std::string popUpSection(int n)
{
    // Only 1 to 4 give a section name: n 3 gives "CheckBox_PopUp_03".
    if (n < 1 || n > 4) throw std::out_of_range("pop-up number " + std::to_string(n));
    return "CheckBox_PopUp_0" + std::to_string(n);
}

}  // namespace

bool isValidPassword(std::string_view password)
{
    // The size is counted in bytes, which equals the character count because only ASCII passes the
    // loop.
    if (password.empty() || password.size() > 10) return false;
    for (char c : password)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

KvWin::KvWin(std::string path) : profile_(std::move(path)) {}

KvWin KvWin::inFolder(const std::string& iniDir) { return KvWin(iniDir + kFileName); }

std::optional<int> KvWin::readNumber(std::string_view section, std::string_view key) const
{
    const std::string text = profile_.readString(section, key);
    // isInteger is tested first, so readLeadingInteger only sees text that passes it; the range
    // check then keeps longs that do not fit an int out.
    if (!txt::isInteger(text)) return std::nullopt;
    const long value = txt::readLeadingInteger(text);
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> KvWin::year() const { return readNumber("year", "yearkind"); }
void KvWin::setYear(int year) { profile_.writeInteger("year", "yearkind", year); }

bool KvWin::hasPassword() const { return !profile_.readString("PWD", "pwd").empty(); }

bool KvWin::checkPassword(std::string_view typed) const
{
    const std::string stored = profile_.readString("PWD", "pwd");
    // With no stored hash, only an empty typed text passes.
    if (stored.empty()) return typed.empty();
    // Stored text that does not fit crypto_pwhash_STRBYTES or lacks the Argon2id prefix is refused
    // before libsodium sees it, so verification only gets a NUL-terminated string shorter than its
    // hash buffer.
    if (stored.size() >= crypto_pwhash_STRBYTES || stored.rfind("$argon2id$", 0) != 0) return false;
    initSodium();
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

namespace {

std::string passwordHash(std::string_view password)
{
    if (!isValidPassword(password))
        throw std::invalid_argument("암호는 영문 소문자와 숫자로 1자에서 10자까지 입력하세요.");
    initSodium();
    // libsodium writes a NUL-terminated hash text into this fixed buffer; returning it builds a
    // std::string up to that NUL.
    char hash[crypto_pwhash_STRBYTES];
    // Uses libsodium's interactive limits; any failure is reported to the user as lack of memory.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("암호를 저장할 메모리가 부족합니다.");
    return hash;
}

}  // namespace

void KvWin::setPassword(std::string_view password) { profile_.writeString("PWD", "pwd", passwordHash(password)); }

void KvWin::setUser(std::string_view password, std::string_view name, std::string_view explain)
{
    // Hashing happens before the write, so an invalid password throws and leaves all three keys
    // unchanged.
    const std::string pwd = password.empty() ? std::string() : passwordHash(password);
    profile_.writeValues("PWD", {{"pwd", pwd}, {"username", std::string(name)}, {"userexplain", std::string(explain)}});
}

// Leaves username and userexplain in place; only the hash is emptied.
void KvWin::clearPassword() { profile_.writeString("PWD", "pwd", ""); }

std::string KvWin::userName() const { return profile_.readString("PWD", "username"); }
void KvWin::setUserName(std::string_view name) { profile_.writeString("PWD", "username", name); }
std::string KvWin::userExplain() const { return profile_.readString("PWD", "userexplain"); }
void KvWin::setUserExplain(std::string_view explain) { profile_.writeString("PWD", "userexplain", explain); }
std::string KvWin::winTitle() const { return profile_.readString("Title", "wintitle"); }

std::string KvWin::gosaKindText() const { return profile_.readString("gosa", "gosakind"); }
std::optional<int> KvWin::gosaKind() const { return readNumber("gosa", "gosakind"); }

std::optional<int> KvWin::screenKind() const { return readNumber("screen", "screenkind"); }
void KvWin::setScreenKind(int kind) { profile_.writeInteger("screen", "screenkind", kind); }
std::string KvWin::zipCode() const { return profile_.readString("screen", "zipcode"); }
void KvWin::setZipCode(std::string_view zip) { profile_.writeString("screen", "zipcode", zip); }

std::optional<int> KvWin::spcdType() const { return readNumber("spcd", "spcdtype"); }
void KvWin::setSpcdType(int rule) { profile_.writeInteger("spcd", "spcdtype", rule); }
std::optional<int> KvWin::spceType() const { return readNumber("spce", "spcetype"); }
void KvWin::setSpceType(int rule) { profile_.writeInteger("spce", "spcetype", rule); }

// Any stored integer other than 0 counts as checked; absent or non-numeric text reads as 0,
// unchecked.
bool KvWin::popUpChecked(int n) const { return profile_.readInteger(popUpSection(n), "Checked", 0) != 0; }
void KvWin::setPopUpChecked(int n, bool checked) { profile_.writeBool(popUpSection(n), "Checked", checked); }
std::string KvWin::popUpTime(int n) const { return profile_.readString(popUpSection(n), "Time"); }
void KvWin::setPopUpTime(int n, std::string_view day) { profile_.writeString(popUpSection(n), "Time", day); }

}  // namespace ini
