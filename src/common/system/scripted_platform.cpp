/*
 * Test double of Platform: each call is recorded in public members and answered from values the
 * test sets. Boxes with a choice take answers from the answers queue in order, falling back to the
 * default button and counting unscriptedAnswers; the registry is an in-memory map matched without
 * ASCII case; exitProcess throws ExitRequested instead of ending the process. The constructor sets
 * a fixed clock.
 */
#include "common/system/scripted_platform.h"

#include "common/system/clock_format.h"

#include <QWidget>

#include <algorithm>

namespace os {

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    // Lengths must match too, and only ASCII A to Z fold, so CP949 bytes compare exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

ScriptedPlatform::ScriptedPlatform() { setClock(2024, 3, 15); }

void ScriptedPlatform::setClock(int year, int month, int day, int hour, int minute, int second)
{
    clock = fromLocalTime({year, month, day, hour, minute, second});
}

std::vector<std::string> ScriptedPlatform::texts() const
{
    std::vector<std::string> result;
    for (const auto& b : boxes) result.push_back(b.text);
    return result;
}

int ScriptedPlatform::messageBox(const std::string& text, const std::string& caption, int flags)
{
    Box box{text, caption, flags, false, IDOK};
    // OK-only boxes never use an answer; others take the next queued one, or the first button when
    // the queue is empty.
    if ((flags & MB_BUTTONMASK) != MB_OK) {
        if (answers.empty()) {
            box.answer = buttonsOf(flags).front();
            ++unscriptedAnswers;
        } else {
            box.answer = answers.front();
            answers.pop_front();
        }
    }
    if (onBox) onBox(box);
    boxes.push_back(box);
    return box.answer;
}

void ScriptedPlatform::showMessage(const std::string& text)
{
    Box box{text, applicationTitle(), MB_OK, true, IDOK};
    if (onBox) onBox(box);
    boxes.push_back(box);
}

bool ScriptedPlatform::startProgram(const std::string& absolutePath, const std::vector<std::string>& args,
                                    const std::string& workingDir)
{
    // Relative paths are refused as on Linux; the call is recorded either way with whether it
    // started.
    const bool started = programsStart && !absolutePath.empty() && absolutePath.front() == '/';
    programs.push_back({absolutePath, args, workingDir, started});
    return started;
}

bool ScriptedPlatform::openUrl(const std::string& url)
{
    urls.push_back(url);
    return urlsOpen;
}

bool ScriptedPlatform::acquireSingleInstance(const std::string& name)
{
    lockNames.push_back(name);
    return singleInstanceFree;
}

bool ScriptedPlatform::acquireFolderLock(const std::string& folder, const std::string& name)
{
    folderLocks.emplace_back(folder, name);
    return folderLockFree;
}

std::map<std::string, std::string>* ScriptedPlatform::findKey(const std::string& key)
{
    // The first key equal without regard to ASCII case wins; the stored path keeps its own
    // spelling.
    for (auto& [path, values] : registry)
        if (sameName(path, key)) return &values;
    return nullptr;
}

bool ScriptedPlatform::registryKeyExists(const std::string& key) { return findKey(key) != nullptr; }

std::optional<std::string> ScriptedPlatform::registryRead(const std::string& key, const std::string& name)
{
    if (auto* values = findKey(key))
        for (const auto& [valueName, value] : *values)
            if (sameName(valueName, name)) return value;
    return std::nullopt;
}

bool ScriptedPlatform::registryWrite(const std::string& key, const std::string& name, const std::string& value)
{
    auto* values = findKey(key);
    if (!values) return false;
    for (auto& [valueName, stored] : *values)
        if (sameName(valueName, name)) {
            stored = value;
            return true;
        }
    (*values)[name] = value;
    return true;
}

void ScriptedPlatform::setHangulInputMode(QWidget* widget, int mode)
{
    // Records the object name (empty for null) and every mode, including ones the Linux version
    // ignores.
    inputModes.emplace_back(widget ? widget->objectName().toStdString() : std::string(), mode);
}

bool ScriptedPlatform::postQuitToWindow(const std::string& title)
{
    // Window titles must match exactly, unlike registry names.
    if (!windows.count(title)) return false;
    quitsPosted.push_back(title);
    return true;
}

bool ScriptedPlatform::killProcessByName(const std::string& exeName)
{
    // Only the first equal entry is killed and removed, so a name listed twice can be killed
    // twice.
    auto it = std::find(processes.begin(), processes.end(), exeName);
    if (it == processes.end()) return false;
    killed.push_back(*it);
    processes.erase(it);
    return true;
}

void ScriptedPlatform::exitProcess(int code)
{
    exitCode = code;
    // Throwing keeps the no-return promise while the test catches ExitRequested and reads
    // exitCode.
    throw ExitRequested{code};
}

}  // namespace os
