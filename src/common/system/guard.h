// The guard around event handlers: an exception that leaves a handler is
// shown to the user and the program goes on; no exception ever crosses the
// Qt event loop.
//
// The error display is a message box with the exception's what() as text,
// the application title as caption, a stop icon and OK. what() is taken as
// UTF-8 (the program's errors, dbf::Error and txt::EncodingError, carry
// UTF-8) and always shown whole: a character CP949 cannot hold appears as its
// code point (U+1F600); a what() that is not valid UTF-8 is shown as CP949 bytes.
// os::ExitRequested (the test double's exit) passes through untouched.
#pragma once

#include <QApplication>

#include <concepts>
#include <functional>
#include <string>
#include <utility>

namespace os {

// Runs fn; an exception is shown as above. Returns false when fn threw.
bool guarded(const std::function<void()>& fn);

// The error display on its own (text as what() gives it).
void showError(const std::string& whatText);

// Wraps a slot: connect(button, &QPushButton::clicked, this, os::guard([this] { ... }));
// The wrapper takes exactly the arguments the slot takes, so Qt can drop the
// signal's extra ones as it does for a plain slot.
template <typename F>
auto guard(F fn)
{
    return [fn = std::move(fn)]<typename... A>(A&&... args) -> void
        requires std::invocable<const F&, A...>
    { guarded([&] { fn(std::forward<A>(args)...); }); };
}

// The application object of the program: catches what escapes any event
// handler (slots, timers, key and mouse handlers) with guarded().
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace os
