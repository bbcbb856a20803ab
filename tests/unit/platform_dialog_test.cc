// Dialogs from the resource templates on the headless backend: modal runs, overlays, image
// buttons, control initialisation data and the DHTML dialog's browsers.
#include <gtest/gtest.h>

#include "platform/api/dhtml_dialog.h"
#include "platform/api/dialog.h"
#include "platform/api/mfc_button.h"
#include "platform/api/resources.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::ControlKind;
using platform::Rect;
using platform::ScriptValue;
using platform::WindowId;

// The template of the modal dialog. The first test expects it to come out at 1253 x 674 pixels
// with the caption checked below, and the last test expects its DHTML browser to have the same
// size.
constexpr int kGameTemplate = 150;
// The overlay template. Its five controls are listed in full in the overlay test, among them the
// web view 1005 and the image buttons 1004 and 1012.
constexpr int kOverlayTemplate = 103;
// The host's screen rect. An overlay's layer must take exactly this rect.
constexpr Rect kSkinRect = Rect::FromXYWH(328, 67, 1257, 877);

// Gives each test a headless backend and runtime, plus one host window that overlays can be
// created over.
class DialogTest : public HeadlessTest {
 protected:
  // A shown top-level for overlays to cover.
  WindowId NewHost() {
    // The host is attached before it is shown, so that GetSafeHwnd returns the id that the test
    // compares with the layer's parent.
    host_.Attach(NewTopLevel(platform::WS_POPUP, kSkinRect));
    host_.ShowWindow(platform::ShowCommand::kShow);
    return host_.GetSafeHwnd();
  }

  // A member, so that dialogs can take it as their parent by pointer and it outlives every dialog
  // made in a test body.
  platform::Wnd host_;
};

// The expected origin is the corner of the centred frame, and the expected size is the client's.
// For example (1920 - 1259) / 2 = 330 and (1040 - 703) / 2 = 168.
TEST_F(DialogTest, ModalDialogIsCentredInTheWorkAreaAtTheTemplatesPixelSize) {
  // 835 x 415 dialog units at 6 x 13 base units: 1253 x 674 pixels. The frame around them
  // (3 pixels, 23 for the caption: 1259 x 703) is what is centred.
  struct Case {
    Rect work_area;
    Rect window;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, Rect::FromXYWH(330, 168, 1253, 674)},
      {{200, 100, 1800, 1000}, Rect::FromXYWH(370, 198, 1253, 674)},
      {{0, 0, 1024, 600}, Rect::FromXYWH(-117, -51, 1253, 674)},  // halves truncate toward 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.work_area.Width() << "x" << c.work_area.Height());
    backend_.SetWorkArea(c.work_area);
    platform::Dialog dialog(kGameTemplate, nullptr);
    // Declared outside the callback so that, after DoModal returns, the test can check that the
    // window is gone.
    WindowId window = platform::kNoWindow;
    // The callback runs inside DoModal's run while the dialog exists. EndDialog's IDOK is the
    // value that DoModal must return.
    backend_.Then([&] {
      window = dialog.GetSafeHwnd();
      const auto& record = backend_.Window(window);
      EXPECT_EQ(record.placement.rect(), c.window);
      EXPECT_EQ(record.text, "Kelvarin");
      EXPECT_TRUE(record.decorated);
      EXPECT_TRUE(record.taskbar_button);
      dialog.EndDialog(platform::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_FALSE(runtime_.IsWindow(window));
  }
}

TEST_F(DialogTest, OverlayIsALayerOverItsHostWithTheTemplatesControls) {
  struct Case {
    int id;
    ControlKind kind;
    bool visible;
    Rect rect;  // 9-point font: 7 x 15 base units
  };
  const Case cases[] = {
      {104, ControlKind::kPushButton, false, {0, 0, 96, 32}},
      {1005, ControlKind::kWebView, true, {243, 129, 308, 167}},
      {1004, ControlKind::kImageButton, true, {924, 113, 952, 143}},
      {105, ControlKind::kPushButton, false, {103, 4, 191, 30}},
      {1012, ControlKind::kImageButton, true, {789, 118, 877, 144}},
  };
  const WindowId host = NewHost();
  platform::Dialog overlay(kOverlayTemplate, &host_);
  // If the overlay cannot be created, the checks below have nothing to inspect, so the case stops
  // here.
  ASSERT_TRUE(overlay.CreateOverlay(host_));

  const WindowId layer = overlay.GetSafeHwnd();
  EXPECT_EQ(runtime_.KindOf(layer), platform::WindowKind::kLayer);
  EXPECT_EQ(runtime_.ParentOf(layer), host);
  EXPECT_EQ(backend_.GetWindowRect(layer), kSkinRect);
  EXPECT_TRUE(overlay.IsWindowVisible());
  // An equal count means the layer holds exactly these five controls and no others.
  EXPECT_EQ(runtime_.ChildrenOf(layer).size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const WindowId control = overlay.GetDlgItem(c.id);
    ASSERT_NE(control, platform::kNoWindow);
    EXPECT_EQ(runtime_.ControlKindOf(control), c.kind);
    EXPECT_EQ(backend_.GetState(control).visible, c.visible);
    EXPECT_EQ(backend_.GetWindowRect(control), c.rect);
  }
}

// The launcher overlay's two image buttons, bound the way a dialog binds its members.
class ButtonsDialog : public platform::Dialog {
 public:
  // Builds the same overlay as the previous test, so the ids bound below exist.
  explicit ButtonsDialog(platform::Wnd* parent) : Dialog(kOverlayTemplate, parent) {}
  platform::MFCButton close, minimize;

 protected:
  // Binds controls 1004 and 1012 to the members. The test later reads each member's window, so it
  // relies on this binding having happened by the time CreateOverlay returns.
  void DoDataExchange() override {
    BindControl(1004, close);
    BindControl(1012, minimize);
  }
};

// Each bound button must carry a look taken from the template: no border, a hand cursor and an
// empty tooltip.
TEST_F(DialogTest, ImageButtonsTakeTheTemplatesSettingsText) {
  NewHost();
  ButtonsDialog overlay(&host_);
  ASSERT_TRUE(overlay.CreateOverlay(host_));

  for (platform::MFCButton* button : {&overlay.close, &overlay.minimize}) {
    // The window id tells the two buttons apart in a failure message.
    SCOPED_TRACE(button->GetSafeHwnd());
    const auto& look = backend_.Window(button->GetSafeHwnd()).look;
    ASSERT_TRUE(look.has_value());
    EXPECT_FALSE(look->border);
    EXPECT_TRUE(look->hand_cursor);
    EXPECT_EQ(look->tooltip, "");
  }
}

// Builds one record: the id and message as two little-endian bytes each, then a four-byte
// little-endian declared length, then the data. For example, 1004, 0x37C and "ab" give EC 03 7C 03
// 02 00 00 00 'a' 'b'. The declared length may differ from the data's size, which lets a test make
// an overlong record.
std::vector<std::uint8_t> InitRecord(std::uint16_t id, std::uint16_t message, std::string data,
                                     std::uint32_t declared_length) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(8 + data.size());
  for (const std::uint32_t field : {std::uint32_t{id}, std::uint32_t{message}}) {
    bytes.push_back(static_cast<std::uint8_t>(field));
    bytes.push_back(static_cast<std::uint8_t>(field >> 8));
  }
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(declared_length >> shift));
  for (const char byte : data) bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

// Declares the data's real size, which gives a well-formed record.
std::vector<std::uint8_t> InitRecord(std::uint16_t id, std::uint16_t message, std::string data) {
  const auto length = static_cast<std::uint32_t>(data.size());
  return InitRecord(id, message, std::move(data), length);
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Two zero bytes end the list, and records after them are ignored. Without that end, records run
// to the end of the data. A header shorter than eight bytes, or a declared length longer than what
// remains, drops that record and everything after it.
TEST(ParseControlInitDataTest, KeepsTheWholeRecordsBeforeAnEndOrAFault) {
  const std::vector<std::uint8_t> end = {0, 0};
  const auto first = InitRecord(1004, 0x37C, "ab");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"ended", Concat({first, InitRecord(1012, 0x37C, ""), end}), {1004, 1012}},
      {"records after the end", Concat({first, end, InitRecord(1012, 0x37C, "x")}), {1004}},
      {"no end", Concat({first, InitRecord(1012, 0x37C, "x")}), {1004, 1012}},
      {"truncated header", Concat({first, {0xF4, 0x03, 0x7C, 0x03, 0x01}}), {1004}},
      {"overlong record", Concat({first, InitRecord(1012, 0x37C, "xyz", 100)}), {1004}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ids;
    for (const auto& record : platform::ParseControlInitData(c.bytes)) {
      ids.push_back(record.control_id);
    }
    EXPECT_EQ(ids, c.ids);
  }

  // Beyond the ids, the message and the bare data bytes must come through, without the header.
  const auto records = platform::ParseControlInitData(Concat({first, end}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, 0x37Cu);
  EXPECT_EQ(records[0].data, (std::vector<std::uint8_t>{'a', 'b'}));
}

// Exposes outLink. It records each call's arguments and the origin of the frame that made it, and
// its frame rule counts a frame as its own only when the origin matches kOwnOrigin exactly.
class RecordingObject : public platform::AutomationObject {
 public:
  std::vector<platform::ExternalMethod> Methods() const override { return {{"outLink", 2}}; }
  platform::FrameRule OwnFrames() const override {
    return [](const platform::ScriptCaller& frame) { return frame.origin == kOwnOrigin; };
  }
  void InvokeMethod(const std::string& name, const std::vector<ScriptValue>& args,
                    const platform::ScriptCaller& caller) override {
    calls.emplace_back(name, args);
    callers.push_back(caller.origin);
  }
  static constexpr char kOwnOrigin[] = "https://launcher.example.com";
  std::vector<std::pair<std::string, std::vector<ScriptValue>>> calls;
  std::vector<std::string> callers;  // their origins
};

// An overlay whose answer to IsExternalDispatchSafe the test decides.
class ExternalOverlay : public platform::DHtmlDialog {
 public:
  explicit ExternalOverlay(platform::Wnd* parent) : DHtmlDialog(kOverlayTemplate, 0, parent) {}
  bool safe = false;

 protected:
  // The test changes safe between SetExternalDispatch and the page's call, so this answer can
  // differ at those two moments.
  bool IsExternalDispatchSafe() override { return safe; }
};

// In these cases the answer at SetExternalDispatch decides whether the page gets an external
// object at all. The answer at the time of the call decides whether the call reaches the object,
// so a call gets through only when both answers are true.
TEST_F(DialogTest, PageScriptReachesTheExternalObjectOnlyWhileTheDialogAllowsIt) {
  struct Case {
    const char* name;
    bool safe_when_set, safe_when_called;
    bool page_has_external;
  };
  const Case cases[] = {
      {"allowed", true, true, true},
      {"never allowed", false, false, false},
      {"allowed, then withdrawn", true, false, true},
  };
  NewHost();
  const std::vector<ScriptValue> args = {{ScriptValue::Kind::kString, "tag"},
                                         {ScriptValue::Kind::kString, "http://game.test/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalOverlay overlay(&host_);
    ASSERT_TRUE(overlay.CreateOverlay(host_));
    RecordingObject external;
    overlay.safe = c.safe_when_set;
    overlay.SetExternalDispatch(&external);
    // Changed after the object is set, to withdraw permission before the page calls.
    overlay.safe = c.safe_when_called;

    const WindowId view = overlay.GetDlgItem(1005);
    EXPECT_EQ(backend_.RaiseExternalCall(view, "outLink", args), c.page_has_external);
    // The object is checked only after the loop runs idle, so a call that is delivered later from
    // the queue still counts.
    backend_.RunUntilIdle();
    const bool reached = c.safe_when_called && c.page_has_external;
    using Call = std::pair<std::string, std::vector<ScriptValue>>;
    EXPECT_EQ(external.calls,
              (reached ? std::vector<Call>{{"outLink", args}} : std::vector<Call>{}));
  }
}

// Both calls reach the object, the foreign frame's one included, each with its caller's origin and
// in the order they were made. Telling the frames apart is left to the object's rule, which the
// view holds.
TEST_F(DialogTest, ExternalCallsReachTheObjectWithTheFrameThatMadeThemForItToJudge) {
  NewHost();
  ExternalOverlay overlay(&host_);
  ASSERT_TRUE(overlay.CreateOverlay(host_));
  RecordingObject external;
  overlay.safe = true;
  overlay.SetExternalDispatch(&external);
  const WindowId view = overlay.GetDlgItem(1005);
  // The view tells frames of the page's own site by the object's rule.
  const platform::FrameRule& own_frames = backend_.Window(view).web.own_frames;
  // Without a rule on the view, the two checks below would call an empty function.
  ASSERT_TRUE(own_frames);
  EXPECT_TRUE(own_frames({false, RecordingObject::kOwnOrigin, {RecordingObject::kOwnOrigin}}));
  EXPECT_FALSE(own_frames({false, "https://ads.other.net", {RecordingObject::kOwnOrigin}}));

  const std::vector<ScriptValue> args = {{ScriptValue::Kind::kString, "tag"}};
  backend_.RaiseExternalCall(view, "outLink", args,
                             {false, "https://ads.other.net", {RecordingObject::kOwnOrigin}});
  backend_.RaiseExternalCall(view, "outLink", args, {true, RecordingObject::kOwnOrigin, {}});
  backend_.RunUntilIdle();
  EXPECT_EQ(external.callers,
            (std::vector<std::string>{"https://ads.other.net", RecordingObject::kOwnOrigin}));
}

// The browser shows the bytes of HTML resource 106 under about:blank. It fills the client area, at
// first 1253 x 674 and, once the dialog is shown maximised, 1920 x 1040.
TEST_F(DialogTest, DHtmlDialogShowsItsHtmlResourceInABrowserFillingIt) {
  platform::DHtmlDialog dialog(kGameTemplate, 106, nullptr);
  backend_.Then([&] {
    const WindowId view = dialog.GetDlgItem(platform::kDHtmlBrowserControlId);
    const auto page = platform::FindResource(platform::RT_HTML, 106);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(backend_.Window(view).web.html, std::string(page->begin(), page->end()));
    EXPECT_EQ(backend_.ControlOf(view)->Uri(), "about:blank");
    EXPECT_EQ(backend_.GetWindowRect(view), Rect::FromXYWH(0, 0, 1253, 674));

    // The navigation has to be recorded on the view even though the dialog is not yet maximised.
    dialog.Navigate("http://game.test/");
    dialog.ShowWindow(platform::ShowCommand::kShowMaximized);
    EXPECT_EQ(backend_.Window(view).web.navigations, std::vector<std::string>{"http://game.test/"});
    EXPECT_EQ(backend_.GetWindowRect(view), Rect::FromXYWH(0, 0, 1920, 1040));
    dialog.EndDialog(platform::IDCANCEL);
  });
  // DoModal returns the IDCANCEL that EndDialog gave inside the callback.
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

}  // namespace
