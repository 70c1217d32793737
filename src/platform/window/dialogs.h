// Message boxes and the OK/Cancel question. In a window they are modal SDL
// message boxes; headless and test runs answer them by a policy. Every box is
// logged as "DIALOG: ...".
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DialogAnswer { Ok, Cancel };

// Parses "ok" / "cancel"; throws std::invalid_argument for anything else.
DialogAnswer ParseDialogAnswer(std::string_view text);

// With a policy set, boxes are never shown: the question gets the policy's
// answer. Without one, a window shows them (see SetDialogPresenter) and with
// no window the answer is Ok.
void SetDialogPolicy(std::optional<DialogAnswer> policy);
std::optional<DialogAnswer> DialogPolicy();

// What shows a box for real: the window installs one; empty removes it.
// question == false: a message with one OK button (the answer is ignored).
using DialogPresenter =
    std::function<DialogAnswer(std::string_view text, std::string_view caption, bool question)>;
void SetDialogPresenter(DialogPresenter presenter);

void ShowMessage(std::string_view text, std::string_view caption = "Borvik");
// True for OK.
bool AskOkCancel(std::string_view text, std::string_view caption = "Borvik");

}  // namespace platform
