#include "platform/api/web_address.h"

#include <gio/gio.h>
#include <libpsl.h>

#include <algorithm>
#include <optional>
#include <string>

namespace platform {
namespace {

// The most recent public-suffix list at hand: the system's, or the one built into libpsl.
const psl_ctx_t* PublicSuffixes() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

// An IP address, or a name of letters, digits, hyphens, underscores and dots (IDN names in
// their punycode form): what a host may be; GUri takes spaces and other characters as well.
bool IsHostName(const std::string& host) {
  return g_hostname_is_ip_address(host.c_str()) || std::ranges::all_of(host, [](char ch) {
           return g_ascii_isalnum(ch) || ch == '-' || ch == '_' || ch == '.';
         });
}

std::optional<AddressParts> Parse(std::string_view text, GUriFlags flags = G_URI_FLAGS_NONE) {
  const std::string copy(text);
  g_autoptr(GUri) uri = g_uri_parse(copy.c_str(), flags, nullptr);
  if (!uri) return std::nullopt;
  AddressParts parsed;
  parsed.scheme = g_uri_get_scheme(uri);  // GUri gives schemes in lower case
  if (const char* host = g_uri_get_host(uri); host && *host) {
    g_autofree gchar* ascii = g_hostname_to_ascii(host);
    if (!ascii) return std::nullopt;
    g_autofree gchar* lower = g_ascii_strdown(ascii, -1);
    parsed.host = lower;
    if (!IsHostName(parsed.host)) return std::nullopt;
  }
  return parsed;
}

bool IsWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

bool SameAddress(const std::string& a, const std::string& b) {
  g_autoptr(GInetAddress) first = g_inet_address_new_from_string(a.c_str());
  g_autoptr(GInetAddress) second = g_inet_address_new_from_string(b.c_str());
  return first && second && g_inet_address_equal(first, second);
}

// The part of a host name that makes its site: its registrable domain, or the whole name when
// it has none (it is a public suffix itself, or a single label such as localhost).
std::string SiteOf(const std::string& host) {
  const char* domain = psl_registrable_domain(PublicSuffixes(), host.c_str());
  return domain ? domain : host;
}

}  // namespace

bool IsSameSite(std::string_view a, std::string_view b) {
  const std::optional<AddressParts> first = Parse(a);
  const std::optional<AddressParts> second = Parse(b);
  if (!first || !second || first->scheme != second->scheme) return false;
  if (first->scheme == "file") return true;
  if (!IsWebScheme(first->scheme) || first->host.empty() || second->host.empty()) return false;
  const bool first_is_ip = g_hostname_is_ip_address(first->host.c_str());
  const bool second_is_ip = g_hostname_is_ip_address(second->host.c_str());
  if (first_is_ip || second_is_ip) {
    return first_is_ip && second_is_ip && SameAddress(first->host, second->host);
  }
  return SiteOf(first->host) == SiteOf(second->host);
}

std::string SiteOfHost(std::string_view host) {
  g_autofree gchar* lower = g_ascii_strdown(host.data(), static_cast<gssize>(host.size()));
  return g_hostname_is_ip_address(lower) ? lower : SiteOf(lower);
}

bool IsWebAddress(std::string_view url) {
  if (std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) {
    return false;
  }
  // Relaxed: the address is handed on as it is, and browsers take what the strict parser does
  // not, such as a "%" that starts no escape.
  const std::optional<AddressParts> address = Parse(url, G_URI_FLAGS_PARSE_RELAXED);
  return address && IsWebScheme(address->scheme) && !address->host.empty();
}

std::optional<AddressParts> ParseAddress(std::string_view url) {
  return Parse(url);
}

}  // namespace platform
