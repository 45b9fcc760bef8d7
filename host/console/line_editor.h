#pragma once

#include <functional>
#include <memory>

#include "console/completion.h"
#include "console/line_input.h"

namespace host {

// The names completion offers, asked for at each Tab.
using CompletionSource = std::function<CompletionWords()>;

// A terminal's lines through libedit: the prompt, editing, history for the
// session, and Tab completion. Nothing when the host is built without it.
std::unique_ptr<LineInput> lineEditor(CompletionSource words);

}  // namespace host
