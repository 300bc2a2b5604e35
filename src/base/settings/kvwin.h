// KvWin.ini, the program's own settings file in the ini folder, read by the
// suite's sibling programs too: its sections, keys and value forms stay as
// they are. One object per operation; each accessor reads or writes the file
// at once (ini::Profile).
//
// The password is kept as a salted Argon2id hash (libsodium's
// crypto_pwhash_str text) in [PWD] pwd; an empty pwd means no password.
#pragma once

#include "base/settings/profile.h"

#include <optional>
#include <string>
#include <string_view>

namespace ini {

// A password the user may set: 1 to 10 lower-case ASCII letters or digits.
bool isValidPassword(std::string_view password);

class KvWin {
public:
    static constexpr const char* kFileName = "KvWin.ini";

    explicit KvWin(std::string path);                // the file itself
    static KvWin inFolder(const std::string& iniDir);   // iniDir + "KvWin.ini"
    const std::string& path() const { return profile_.path(); }

    // [year] yearkind: the processing year. Absent, empty or not a number:
    // std::nullopt (nothing raised).
    std::optional<int> year() const;
    void setYear(int year);

    // [PWD] pwd.
    bool hasPassword() const;   // pwd not empty
    // With no password stored only the empty text passes (the login box is
    // hidden then); otherwise the typed text must verify against the hash.
    // A stored value that is not an Argon2id hash text (such as a password
    // stored in an older form) never verifies.
    bool checkPassword(std::string_view typed) const;
    // Throws std::invalid_argument (Korean message) unless isValidPassword.
    void setPassword(std::string_view password);
    void clearPassword();   // pwd = empty: no password
    // pwd, username and userexplain in one write of the file, so a failure
    // leaves all three as they were. An empty password stores none (pwd
    // empty); any other must pass isValidPassword (std::invalid_argument).
    void setUser(std::string_view password, std::string_view name, std::string_view explain);

    // [PWD] username, userexplain (CP949 text); [Title] wintitle.
    std::string userName() const;
    void setUserName(std::string_view name);
    std::string userExplain() const;
    void setUserExplain(std::string_view explain);
    std::string winTitle() const;

    // [gosa] gosakind: the current exam 1..4 as stored (empty when absent),
    // and as a whole number (std::nullopt when absent or not a number).
    std::string gosaKindText() const;
    std::optional<int> gosaKind() const;

    // [screen] screenkind (list index) and zipcode.
    std::optional<int> screenKind() const;
    void setScreenKind(int kind);
    std::string zipCode() const;
    void setZipCode(std::string_view zip);

    // [spcd] spcdtype and [spce] spcetype: rule list indices. Not a number:
    // std::nullopt.
    std::optional<int> spcdType() const;
    void setSpcdType(int rule);
    std::optional<int> spceType() const;
    void setSpceType(int rule);

    // [CheckBox_PopUp_01] .. [CheckBox_PopUp_04]: Checked ("1"/"0") and Time
    // (the day of the click as text). n is 1..4 (std::out_of_range otherwise).
    bool popUpChecked(int n) const;
    void setPopUpChecked(int n, bool checked);
    std::string popUpTime(int n) const;
    void setPopUpTime(int n, std::string_view day);

private:
    std::optional<int> readNumber(std::string_view section, std::string_view key) const;

    Profile profile_;
};

}  // namespace ini
