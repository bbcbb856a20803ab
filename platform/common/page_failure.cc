#include "platform/api/page_failure.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kIoDomain = "g-io-error-quark";
constexpr std::string_view kTlsDomain = "g-tls-error-quark";

// Loads stopped or replaced on purpose, by error domain and code. The web engine's own domains
// are spelled out here because this file does not depend on the engine.
constexpr std::pair<std::string_view, int> kStoppedOnPurpose[] = {
    {"WebKitNetworkError", 302},  // cancelled
    {"WebKitPolicyError", 100},   // the response is a download
    {"WebKitPolicyError", 102},   // a policy decision took the load over
    {"WebKitPluginError", 204},   // media: a new load follows
    {kIoDomain, G_IO_ERROR_CANCELLED},
};

// By PageFailure, in its order.
constexpr const char* kKindNames[] = {"unreachable", "timed-out", "insecure", "crashed",
                                      "too-large"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(PageFailure::kTooLarge) + 1);

// How servers word a 400 that refuses a request for the size of its headers, in lower case:
// nginx, Apache, and the reason phrase of 431 that some servers put in a 400's page.
constexpr std::string_view kHeaderSizeRefusals[] = {
    "request header or cookie too large",
    "request header field exceeds server limit",
    "request header fields too large",
};

}  // namespace

std::optional<PageFailure> ClassifyLoadError(std::string_view domain, int code) {
  if (std::ranges::count(kStoppedOnPurpose, std::pair(domain, code)) != 0) return std::nullopt;
  if (domain == kIoDomain && code == G_IO_ERROR_TIMED_OUT) return PageFailure::kTimedOut;
  if (domain == kTlsDomain) return PageFailure::kInsecure;
  return PageFailure::kUnreachable;
}

bool IsRefusedForHeaderSize(int status, std::string_view body) {
  if (status == 431) return true;
  if (status != 400) return false;
  g_autofree gchar* lower = g_ascii_strdown(body.data(), static_cast<gssize>(body.size()));
  const std::string_view text(lower, body.size());
  return std::ranges::any_of(kHeaderSizeRefusals, [&](std::string_view refusal) {
    return text.find(refusal) != std::string_view::npos;
  });
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += {'\\', c};
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f || c == '<' || c == '>' || c == '&') {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const ErrorPageText& ErrorPageTexts::For(PageFailure failure) const {
  switch (failure) {
    case PageFailure::kUnreachable:
      return unreachable;
    case PageFailure::kTimedOut:
      return timed_out;
    case PageFailure::kInsecure:
      return insecure;
    case PageFailure::kCrashed:
      return crashed;
    case PageFailure::kTooLarge:
      return too_large;
  }
  return unreachable;
}

std::string ComposeErrorPage(std::string_view page, PageFailure failure, std::string_view host,
                             const ErrorPageTexts& texts, std::string_view token) {
  const ErrorPageText& text = texts.For(failure);
  const bool clears = failure == PageFailure::kTooLarge;
  std::string data = std::string("{\"kind\":\"") + kKindNames[static_cast<std::size_t>(failure)] +
                     "\",\"host\":" + JsonString(host) + ",\"title\":" + JsonString(text.title) +
                     ",\"message\":" + JsonString(text.message) +
                     ",\"retry\":" + JsonString(clears ? texts.clear_and_retry : texts.retry);
  if (clears) data += ",\"token\":" + JsonString(token);
  data += "}";
  std::string composed(page);
  if (const auto at = composed.find(kErrorPageDataPlaceholder); at != std::string::npos) {
    composed.replace(at, kErrorPageDataPlaceholder.size(), data);
  }
  return composed;
}

bool CrashReloadBudget::TryReload(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kWindow) reloads_.pop_front();
  if (reloads_.size() >= kMaxReloads) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace platform
