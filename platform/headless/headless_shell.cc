// Question boxes and tray icons of the headless backend: the user behind them is the test,
// which queues answers and clicks icons.
#include <algorithm>

#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_failure.h"

namespace platform {

// Reports no answer until AnswerOpenQuestion marks the shared state answered; the answer itself is
// fixed when the question is asked.
class HeadlessBackend::ScriptedQuestion : public Question {
 public:
  explicit ScriptedQuestion(std::shared_ptr<OpenQuestion> state) : state_(std::move(state)) {}
  std::optional<int> Answer() const override {
    return state_->answered ? std::optional(state_->answer) : std::nullopt;
  }

 private:
  std::shared_ptr<OpenQuestion> state_;
};

// Keeps the icon's record alive, so the backend's weak list shows the icon only as long as this
// object exists.
class HeadlessBackend::SharedTrayIcon : public TrayIcon {
 public:
  SharedTrayIcon(std::shared_ptr<headless::TrayIconRecord> record,
                 std::shared_ptr<const TrayHost> host)
      : record_(std::move(record)), host_(std::move(host)) {}
  // Shown only while the tray host is present; the shared host lets the icon answer even after the
  // backend is gone.
  bool IsShown() const override { return host_->present; }
  // Replaces the whole menu; with an empty list ChooseTrayMenuItem finds no entry to choose.
  bool SetMenu(const std::vector<TrayMenuItem>& items) override {
    record_->menu = items;
    return true;
  }

 private:
  std::shared_ptr<headless::TrayIconRecord> record_;  // keeps the icon listed
  std::shared_ptr<const TrayHost> host_;
};

void HeadlessBackend::QueueAnswer(int answer) {
  if (answer != IDYES && answer != IDNO) headless::FailLoudly("a yes/no box answers IDYES or IDNO");
  answers_.push_back(answer);
}

std::unique_ptr<Question> HeadlessBackend::AskYesNo(WindowId owner, const std::string& text,
                                                    const std::string& caption) {
  questions_.push_back(headless::BoxRecord{owner, text, caption});
  // The box is recorded before the check, so Questions() lists it even when asking threw.
  if (answers_.empty()) {
    headless::FailLoudly("the question \"" + text + "\" (\"" + caption +
                         "\") was asked but no answer is queued; queue one with QueueAnswer()");
  }
  // The answer leaves the queue now but is visible only once AnswerOpenQuestion marks it.
  auto state = std::make_shared<OpenQuestion>();
  state->answer = answers_.front();
  answers_.pop_front();
  // Held weakly: a question whose object the caller dropped is discarded, not answered.
  open_questions_.push_back(state);
  return std::make_unique<ScriptedQuestion>(std::move(state));
}

bool HeadlessBackend::ShowNotice(WindowId owner, const std::string& text,
                                 const std::string& caption) {
  Expect(owner, Kind::kTopLevel, "ShowNotice");
  notices_.push_back(headless::BoxRecord{owner, text, caption});
  return true;
}

// The user answers the innermost open box that is still waiting.
bool HeadlessBackend::AnswerOpenQuestion() {
  // Drops questions already answered or whose Question object is gone, so the last entry is the
  // innermost still waiting. Example: A asked, then B; the first call answers B, the next answers
  // A.
  std::erase_if(open_questions_, [](const auto& weak) {
    auto question = weak.lock();
    return !question || question->answered;
  });
  if (open_questions_.empty()) return false;
  open_questions_.back().lock()->answered = true;
  return true;
}

void HeadlessBackend::SetTrayHostPresent(bool present) {
  // Only a change from present to absent notifies; setting absent twice, or setting present, posts
  // nothing.
  const bool gone = tray_host_->present && !present;
  tray_host_->present = present;
  if (!gone) return;
  // One kTrayIconGone per live icon, oldest first, carrying that icon's id.
  for (const headless::TrayIconRecord& icon : TrayIcons()) {
    Message message = Message::For(icon.owner, MessageKind::kTrayIconGone);
    message.tray_id = icon.id;
    runtime_->Post(std::move(message));
  }
}

std::unique_ptr<TrayIcon> HeadlessBackend::AddTrayIcon(WindowId owner, int icon_id,
                                                       const Image& icon,
                                                       const std::string& tooltip) {
  Expect(owner, Kind::kTopLevel, "AddTrayIcon");
  // The record keeps only the icon's size, not its pixels; the backend holds it weakly and the
  // returned icon strongly.
  auto record = std::make_shared<headless::TrayIconRecord>(headless::TrayIconRecord{
      owner, icon_id, Size{icon.GetWidth(), icon.GetHeight()}, tooltip, {}});
  tray_icons_.push_back(record);
  return std::make_unique<SharedTrayIcon>(std::move(record), tray_host_);
}

std::vector<headless::TrayIconRecord> HeadlessBackend::TrayIcons() const {
  std::vector<headless::TrayIconRecord> icons;
  // Icons whose SharedTrayIcon was destroyed have expired and are skipped; the result holds
  // copies, so later menu changes do not show in it.
  for (const auto& weak : tray_icons_) {
    if (auto icon = weak.lock()) icons.push_back(*icon);
  }
  return icons;
}

void HeadlessBackend::ClickTrayIcon(WindowId owner, int id, unsigned mouse_message) {
  if (!tray_host_->present) headless::FailLoudly("a tray icon clicked while no host shows it");
  const auto is_clicked = [&](const headless::TrayIconRecord& icon) {
    return icon.owner == owner && icon.id == id;
  };
  // A removed icon, or a wrong owner or id, fails loudly instead of posting.
  if (std::ranges::none_of(TrayIcons(), is_clicked)) {
    headless::FailLoudly("no tray icon " + std::to_string(id) + " of window " +
                         std::to_string(owner) + " to click");
  }
  Message message = Message::For(owner, MessageKind::kTrayNotify);
  message.tray_id = id;
  message.mouse_message = mouse_message;
  runtime_->Post(std::move(message));
}

void HeadlessBackend::ChooseTrayMenuItem(WindowId owner, int id, int command) {
  if (!tray_host_->present) headless::FailLoudly("a tray menu used while no host shows its icon");
  const auto has_entry = [&](const headless::TrayIconRecord& icon) {
    return icon.owner == owner && icon.id == id &&
           std::ranges::any_of(icon.menu,
                               [&](const TrayMenuItem& item) { return item.command == command; });
  };
  // The command must be in the icon's current menu, as last set through SetMenu.
  if (std::ranges::none_of(TrayIcons(), has_entry)) {
    headless::FailLoudly("no entry " + std::to_string(command) + " in the menu of tray icon " +
                         std::to_string(id) + " of window " + std::to_string(owner));
  }
  Message message = Message::For(owner, MessageKind::kTrayMenuCommand);
  message.tray_id = id;
  message.control_id = command;
  runtime_->Post(std::move(message));
}

}  // namespace platform
