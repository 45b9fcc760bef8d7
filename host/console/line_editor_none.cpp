#include "console/line_editor.h"

namespace host {

// Built without libedit: the console reads the terminal plainly.
std::unique_ptr<LineInput> lineEditor(CompletionSource) {
    return nullptr;
}

}  // namespace host
