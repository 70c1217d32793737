// Message boxes answered by a window's presenter or by the run's policy.
#include "platform/window/dialogs.h"

#include <stdexcept>

#include "platform/core/log.h"

namespace platform {
namespace {

// Shared by every box in the process: a set policy wins over the presenter, and the presenter is
// only called when there is no policy.
struct DialogState {
  std::optional<DialogAnswer> policy;
  DialogPresenter presenter;
};

DialogState& State() {
  static DialogState state;
  return state;
}

// Chooses the answer in the order policy, presenter, then default Ok, and writes one log line.
// Only questions get the answer and its source appended, e.g. question [Borvik] Quit? -> Cancel
// (answered by policy).
DialogAnswer Show(std::string_view text, std::string_view caption, bool question) {
  const DialogState& st = State();
  DialogAnswer answer = DialogAnswer::Ok;
  const char* how = "answered by default";
  if (st.policy) {
    answer = *st.policy;
    how = "answered by policy";
  } else if (st.presenter) {
    answer = st.presenter(text, caption, question);
    how = "answered by the player";
  }
  std::string line = std::string(question ? "question" : "message") + " [" + std::string(caption) + "] " +
                     std::string(text);
  if (question) line += std::string(" -> ") + (answer == DialogAnswer::Ok ? "OK" : "Cancel") + " (" + how + ")";
  Log("DIALOG", line);
  return answer;
}

}  // namespace

DialogAnswer ParseDialogAnswer(std::string_view text) {
  if (text == "ok") return DialogAnswer::Ok;
  if (text == "cancel") return DialogAnswer::Cancel;
  throw std::invalid_argument("dialog answer must be ok or cancel, not '" + std::string(text) + "'");
}

void SetDialogPolicy(std::optional<DialogAnswer> policy) { State().policy = policy; }
std::optional<DialogAnswer> DialogPolicy() { return State().policy; }
void SetDialogPresenter(DialogPresenter presenter) { State().presenter = std::move(presenter); }

// The presenter's answer to a plain message is discarded, so a message never cancels anything.
void ShowMessage(std::string_view text, std::string_view caption) { Show(text, caption, false); }

bool AskOkCancel(std::string_view text, std::string_view caption) {
  return Show(text, caption, true) == DialogAnswer::Ok;
}

}  // namespace platform
