// What page script reports to the program through a web view, read without the web engine:
// completed navigations of each frame, and window.external calls with the frame that made them.
// The engine's side copies each script message into a PageValue, within the limits below, and
// hands it to a reader here, which either gives the Message the product gets or says why the
// report was refused. Every report is untrusted: a page can forge the events our scripts turn
// into reports, and a compromised web process can post anything at all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/api/message.h"
#include "platform/api/web_view_backend.h"

namespace platform {

// Longest text taken from page script: a URL, an origin or one converted argument of a call, in
// UTF-8 bytes. No launcher page needs more; the cap keeps a hostile page from pushing arbitrary
// amounts of memory through the product. The injected scripts apply the same number to UTF-16
// lengths first (never more than the UTF-8 length), so that such text is not even sent.
inline constexpr std::size_t kMaxPageText = std::size_t{1} << 20;
// Calls of window.external with more arguments are dropped.
inline constexpr std::size_t kMaxExternalArgs = 16;
// Calls of frames with more ancestors are dropped.
inline constexpr std::size_t kMaxAncestorOrigins = 64;

// A value of a script message as the engine's side copied it.
struct PageValue {
  // A string longer than kMaxPageText: its text was not copied.
  struct LongText {
    friend bool operator==(LongText, LongText) = default;
  };
  // A list longer than kMaxPageListItems, a list or object nested deeper than kMaxPageNesting,
  // or text past the message's kMaxPageMessageText: not copied.
  struct Uncopied {
    friend bool operator==(Uncopied, Uncopied) = default;
  };
  using List = std::vector<PageValue>;
  using Object = std::map<std::string, PageValue, std::less<>>;

  // std::monostate stands for null and undefined alike.
  std::variant<std::monostate, bool, double, std::string, LongText, Uncopied, List, Object> value;
};

// What the engine's side copies of a script message. Objects: only the members named here, the
// only ones a report has. Lists: up to the longest any report may hold. Nesting: a report, its
// lists, their items. Text: all a report of the largest size holds, and a little more.
inline constexpr const char* kPageReportMembers[] = {"kind", "top",  "url",    "method",
                                                     "args", "text", "origin", "ancestors"};
inline constexpr std::size_t kMaxPageListItems = std::max(kMaxExternalArgs, kMaxAncestorOrigins);
inline constexpr std::size_t kMaxPageNesting = 3;
inline constexpr std::size_t kMaxPageMessageText =
    (kMaxExternalArgs + kMaxAncestorOrigins + 4) * kMaxPageText;

// A value of a script message as the engine holds it, read by PageValueCopier: each backend wraps
// its engine's values in one.
class ScriptValueSource {
 public:
  enum class Type { kNullish, kBoolean, kNumber, kString, kList, kObject };

  virtual ~ScriptValueSource() = default;
  virtual Type type() const = 0;
  virtual bool Boolean() const = 0;
  virtual double Number() const = 0;
  // The length of a string (its UTF-16 length, never more than its length in UTF-8) or of a list,
  // known without copying either; negative when it has none that is a number.
  virtual double Length() const = 0;
  // A string's text, in UTF-8.
  virtual std::string Text() const = 0;
  // The member `name` of an object, or the item `index` of a list; null when it has none.
  virtual std::unique_ptr<ScriptValueSource> Member(const char* name) const = 0;
  virtual std::unique_ptr<ScriptValueSource> Item(std::size_t index) const = 0;
};

// Copies a script message into a PageValue within the limits above, so that a page cannot make
// the program copy a huge string, a long list or a deep object whole: objects give only
// kPageReportMembers. One copier for each message: its text budget is the message's.
class PageValueCopier {
 public:
  PageValue Copy(const ScriptValueSource& value, std::size_t depth = 0);

 private:
  PageValue CopyText(const ScriptValueSource& string);
  PageValue CopyList(const ScriptValueSource& list, std::size_t depth);

  std::size_t text_left_ = kMaxPageMessageText;
};

// Why a report was refused. A refused report is dropped: nothing reaches the product.
enum class PageRefusal {
  kNotAReport,        // no object, or no "kind" the reader takes
  kUnknownMethod,     // a call of a method that window.external does not offer
  kMalformed,         // a member missing or of the wrong type
  kTextTooLong,       // a URL or origin longer than kMaxPageText
  kTooManyArguments,  // more than kMaxExternalArgs arguments
  kTooManyAncestors,  // a frame with more than kMaxAncestorOrigins ancestors
};

// A Message for the product (its window left unset), or why there is none.
using PageReport = std::variant<Message, PageRefusal>;

// {kind: "navigate", top: boolean, url: string}: a completed navigation of a frame.
PageReport ReadNavigationReport(const PageValue& report);

// {kind: "external", method: string, args: [{kind, text}...], top: boolean, origin: string,
// ancestors: [string...]}: a call of one of `methods` of window.external by the frame that
// `top`, `origin` and `ancestors` describe (read by our own script world, see ScriptCaller). Each
// argument is tagged with its kind ("undefined", "null", "failed", or "string", "number",
// "boolean", "object" with the text script converted it to); text longer than kMaxPageText counts
// as a failed conversion.
PageReport ReadExternalCall(const PageValue& report, const std::vector<ExternalMethod>& methods);

// {kind: "activation", origin: string, ancestors: [string...]}: the user pressed a button or key
// in a frame other than the top document (see TopDocumentTrust), the frame described as for
// ReadExternalCall. Nothing when the report is malformed.
std::optional<ScriptCaller> ReadFrameActivation(const PageValue& report);

}  // namespace platform
