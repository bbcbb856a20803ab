#include "platform/api/page_failure.h"

#include <gio/gio.h>

#include <cstdio>

namespace platform {
namespace {

// The web engine's own error domains and the codes of loads it stopped on purpose. They are
// spelled out here because this file does not depend on the engine.
constexpr std::string_view kEngineNetworkDomain = "WebKitNetworkError";
constexpr int kEngineNetworkCancelled = 302;
constexpr std::string_view kEnginePolicyDomain = "WebKitPolicyError";
constexpr int kEngineCannotShowMimeType = 100;   // the response is a download
constexpr int kEngineInterruptedByPolicy = 102;  // a policy decision took the load over
constexpr std::string_view kEnginePluginDomain = "WebKitPluginError";
constexpr int kEnginePluginWillHandleLoad = 204;  // media: a new load follows

constexpr std::string_view kIoDomain = "g-io-error-quark";
constexpr std::string_view kTlsDomain = "g-tls-error-quark";

const char* KindName(PageFailure failure) {
  switch (failure) {
    case PageFailure::kUnreachable:
      return "unreachable";
    case PageFailure::kTimedOut:
      return "timed-out";
    case PageFailure::kInsecure:
      return "insecure";
    case PageFailure::kCrashed:
      return "crashed";
  }
  return "unreachable";
}

}  // namespace

std::optional<PageFailure> ClassifyLoadError(std::string_view domain, int code) {
  if (domain == kEngineNetworkDomain && code == kEngineNetworkCancelled) return std::nullopt;
  if (domain == kEnginePolicyDomain &&
      (code == kEngineCannotShowMimeType || code == kEngineInterruptedByPolicy)) {
    return std::nullopt;
  }
  if (domain == kEnginePluginDomain && code == kEnginePluginWillHandleLoad) return std::nullopt;
  if (domain == kIoDomain && code == G_IO_ERROR_CANCELLED) return std::nullopt;
  if (domain == kIoDomain && code == G_IO_ERROR_TIMED_OUT) return PageFailure::kTimedOut;
  if (domain == kTlsDomain) return PageFailure::kInsecure;
  return PageFailure::kUnreachable;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f || c == '<' || c == '>' || c == '&') {
          char escaped[7];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string ComposeErrorPage(std::string_view page, PageFailure failure, std::string_view host) {
  const std::string data =
      std::string("{\"kind\":\"") + KindName(failure) + "\",\"host\":" + JsonString(host) + "}";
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
