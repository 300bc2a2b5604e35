/*
 * Holds the single registered main view behind a file-local pointer.
 */
#include "shell/main_view.h"

namespace shell {
namespace {
MainView* current = nullptr;
}  // namespace

MainView* mainView() { return current; }

void setMainView(MainView* view) { current = view; }

}  // namespace shell
